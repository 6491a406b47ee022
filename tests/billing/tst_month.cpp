/*
 * Checks the month state: the refusal texts of pre-folio, folio, initialisation and contract
 * changes for each pair of flags, the order in which the steps unlock, the step to the next work
 * month and the in-process message. Each refusal is an empty string when its step is allowed.
 */
#include "billing/rules/monthstate.h"

#include <QtTest>

using namespace billing;

Q_DECLARE_METATYPE(WorkMonth)

class TstMonth : public QObject {
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void road();
    void next_data();
    void next();
    void inProcess();
};

void TstMonth::refusals_data()
{
    QTest::addColumn<bool>("preFolioed");
    QTest::addColumn<bool>("folioed");
    QTest::addColumn<QString>("preFolio");
    QTest::addColumn<QString>("folio");
    QTest::addColumn<QString>("initialise");
    QTest::addColumn<QString>("changes");

    const QString noChanges =
        QStringLiteral("No se pueden hacer modificaciones hasta que inicialice el mes.");
    // An open month refuses only initialisation.
    QTest::newRow("open month") << false << false << "" << ""
                                << "No se puede inicializar el mes sin antes haber Foliado." << "";
    // Once pre-folio'd, another pre-folio, initialisation and contract changes are all refused,
    // and only the folio is left.
    QTest::newRow("pre-folio'd") << true << false << "Ya la Oficina fue Prefoliada." << ""
                                 << "No se puede inicializar el mes sin antes haber Foliado."
                                 << noChanges;
    QTest::newRow("folio'd") << true << true << "Ya la Oficina fue Prefoliada."
                             << "Ya la Oficina fue Foliada." << "" << noChanges;
}

void TstMonth::refusals()
{
    QFETCH(bool, preFolioed);
    QFETCH(bool, folioed);
    const MonthState s{preFolioed, folioed};
    QTEST(s.preFolioRefusal(), "preFolio");
    QTEST(s.folioRefusal(), "folio");
    QTEST(s.initialiseRefusal(), "initialise");
    QTEST(s.contractChangeRefusal(), "changes");
}

// One month end to end, and a pre-folio that leaves nothing to number.
void TstMonth::road()
{
    // Pre-folio, folio, initialise and contract changes: "1" allowed (no refusal), "0" refused.
    const auto allowed = [](const MonthState &m) {
        QString flags;
        for (const QString &refusal : {m.preFolioRefusal(), m.folioRefusal(), m.initialiseRefusal(),
                                       m.contractChangeRefusal()})
            flags += refusal.isEmpty() ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    };
    MonthState s;
    QCOMPARE(allowed(s), QStringLiteral("1101"));
    // True means the pre-folio left bills to number; after it only the folio is allowed.
    s = s.afterPreFolio(true);
    QCOMPARE(allowed(s), QStringLiteral("0100"));
    s = s.afterFolio();
    QCOMPARE(allowed(s), QStringLiteral("0010"));
    s = s.afterInitialise();
    QVERIFY(!s.preFolioed && !s.folioed);

    // With nothing to number, the pre-folio marks the month folio'd too, so initialisation is
    // allowed right away.
    const MonthState empty = MonthState().afterPreFolio(false);
    QVERIFY(empty.preFolioed && empty.folioed && empty.initialiseRefusal().isEmpty());
}

void TstMonth::next_data()
{
    QTest::addColumn<WorkMonth>("month");
    QTest::addColumn<WorkMonth>("next");
    // The first field goes up by one, and month 12 wraps to 1 with the year going up.
    QTest::newRow("December 2009") << WorkMonth{24, 12, 2009} << WorkMonth{25, 1, 2010};
    QTest::newRow("March") << WorkMonth{5, 3, 2010} << WorkMonth{6, 4, 2010};
    QTest::newRow("November") << WorkMonth{7, 11, 2010} << WorkMonth{8, 12, 2010};
}

void TstMonth::next()
{
    QFETCH(WorkMonth, month);
    QFETCH(WorkMonth, next);
    QVERIFY(nextMonth(month) == next);
}

void TstMonth::inProcess()
{
    QCOMPARE(inProcessText(QStringLiteral("Entregas de Recibos")),
             QStringLiteral("Existen Entregas de Recibos en Proceso. Debe culminar esta operación."));
}

QTEST_GUILESS_MAIN(TstMonth)
#include "tst_month.moc"
