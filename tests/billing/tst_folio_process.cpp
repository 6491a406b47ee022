// The folio on a small office in a real database: numbering, the receipts file, refusals, failures.

#include "billing/month/folioprocess.h"
#include "billing/month/prefolio.h"
#include "billing/month/tfrmprevfoliar.h"
#include "fakeprompts.h"
#include "monthfixture.h"

#include "platform/db/errors.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace monthtest;
using billing::FolioProcess;

// Every slot runs after init() has built a fresh database. dir_ is a member of the one test
// object, so it is created once and shared by all slots. The empty-folder checks therefore hold
// only if no earlier run left a receipts file behind. q() and col() read through p_ rather than
// through conn_, the connection the process uses.
class TstFolioProcess : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void numbering_data();
    void numbering();
    void refusals_data();
    void refusals();
    void failedStep_data();
    void failedStep();
    void connectionLostInTheCopy();
    void action();
    void dialog();

private:
    QString q(const QString &sql) { return testdb::value(p_, sql); }
    QStringList col(const QString &sql) { return testdb::column(p_, sql); }
    testdb::Params p_;
    db::Connection conn_;
    QTemporaryDir dir_;
    // The tables that snapshot() compares before and after a refused or failed run; the check
    // passes only if none of them changed.
    const QStringList tables_{"recibo", "prefoliar", "oficina"};
};

void TstFolioProcess::init()
{
    p_ = testdb::fresh(QStringLiteral("tst_folio_process"));
    testdb::exec(p_, QString::fromUtf8(officeSql()));
    // The office starts prefoliada, with one receipt already folio'd KM000001 in month 23. The
    // expected receipts of month 24 are numbered from 8, after this row's idrecibo 7, and they may
    // reuse KM000001 because it belongs to another month.
    testdb::exec(p_, QStringLiteral("UPDATE oficina SET prefoliada = true;"
                                    "INSERT INTO recibo (idrecibo, idmesano, contrato, folio) VALUES (7, 23, 101, 'KM000001')"));
    // conn_ is the connection the process runs on. Refusal and failure checks ask it whether a
    // transaction is still open.
    connectTo(conn_, p_);
}

void TstFolioProcess::numbering_data()
{
    QTest::addColumn<QString>("contracts");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("receipts");
    // The receipts come out in the expected order, not in the order the contracts were billed. In
    // the next row 102 comes before 101, so that order is not the contract number either.
    QTest::newRow("three in route order") << "112, 101, 106" << "KM000001" << "KM000003"
                                          << QStringList{"8 101 KM000001", "9 106 KM000002", "10 112 KM000003"};
    // The first folio is typed in lower case and stored upper case. The number after KM999999 is
    // KN000001: the second letter advances and 000000 is skipped.
    QTest::newRow("into the next series") << "101, 102, 106, 108" << "km999998" << "KN000002"
                                          << QStringList{"8 102 KM999998", "9 101 KM999999", "10 106 KN000001",
                                                         "11 108 KN000002"};
    QTest::newRow("one") << "106" << "KM000005" << "KM000005" << QStringList{"8 106 KM000005"};
    // After AÑ999999 comes AO000001, so Ñ is followed by O in the letter sequence.
    QTest::newRow("series with Ñ") << "106, 107" << "AÑ999999" << "AO000001"
                                   << QStringList{"8 106 AÑ999999", "9 107 AO000001"};
}

void TstFolioProcess::numbering()
{
    QFETCH(QString, contracts);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, receipts);
    bills(p_, contracts);
    RecordingUi ui;
    // The last folio must be exactly what the run reaches: three receipts from KM000001 end at
    // KM000003.
    QCOMPARE(FolioProcess::run(conn_, ui, first, last, dir_.path()), FolioProcess::Result::Done);
    QCOMPARE(ui.messages, QStringList{QStringLiteral("Proceso Terminado")});
    QCOMPARE(ui.kinds, QList<sys::Prompts::Kind>{sys::Prompts::Kind::Information});
    QCOMPARE(col(QStringLiteral("SELECT concat_ws(' ', idrecibo, contrato, folio) FROM recibo WHERE idmesano = 24 "
                                "ORDER BY idrecibo")),
             receipts);
    // The contract's own billing type; amounts as written; documents 0.
    QCOMPARE(q(QStringLiteral("SELECT string_agg(DISTINCT concat_ws(' ', tipofacturado, importeacu, idactaentrega, "
                              "idvalepagorec, idcancelacion), ',') FROM recibo WHERE idmesano = 24 AND contrato = 106")),
             QStringLiteral("1 12.5 0 0 0"));
    QCOMPARE(q(QStringLiteral("SELECT importealc FROM recibo WHERE contrato = 106 AND idmesano = 24")),
             QStringLiteral("0.6"));
    // On success the pending rows in prefoliar are emptied, the office is marked foliada, and the
    // temporary receipts file is removed.
    QCOMPARE(q(QStringLiteral("SELECT count(*) FROM prefoliar")), QStringLiteral("0"));
    QCOMPARE(q(QStringLiteral("SELECT foliada::text FROM oficina")), QStringLiteral("true"));
    QVERIFY(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

void TstFolioProcess::refusals_data()
{
    QTest::addColumn<QString>("contracts");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("message");
    const QString mismatch = QStringLiteral("No Coincide el Folio Final del proceso con el informado. Operación no realizada.");
    // An empty contract list makes refusals() skip bills(), so month 24 has nothing to number.
    QTest::newRow("no bills") << "" << "KM000001" << "KM000001" << "No existen recibos a Foliar";
    QTest::newRow("count differs") << "101, 102, 106" << "KM000001" << "KM000004" << mismatch;
    // Here the count is right (three receipts) but the letters of the last folio are not the ones
    // the run reaches, and that alone is refused.
    QTest::newRow("letters of the last differ") << "101, 102, 106" << "KM000001" << "XY000003" << mismatch;
    // Both folios are invalid, yet the message names only the initial one, so the initial folio is
    // checked first. 000000 is outside the accepted range.
    QTest::newRow("zero folio") << "101" << "KM000000" << "KM000000"
                                << "El Folio Inicial debe tener dos letras y seis dígitos (de 000001 a 999999).";
    QTest::newRow("half typed") << "101" << "KM000001" << "KM00"
                                << "El Folio Final debe tener dos letras y seis dígitos (de 000001 a 999999).";
}

void TstFolioProcess::refusals()
{
    QFETCH(QString, contracts);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, message);
    if (!contracts.isEmpty())
        bills(p_, contracts);
    // A refusal must leave every snapshotted table exactly as before and no transaction open.
    const QString before = snapshot(p_, tables_);
    RecordingUi ui;
    QCOMPARE(FolioProcess::run(conn_, ui, first, last, dir_.path()), FolioProcess::Result::Refused);
    QCOMPARE(ui.messages, QStringList{message});
    QCOMPARE(snapshot(p_, tables_), before);
    QVERIFY(!conn_.inTransaction());
}

void TstFolioProcess::failedStep_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("lockHeld");
    QTest::addColumn<bool>("badFolder");
    // step indexes the steps list built in failedStep(); the expected message is "Error " followed
    // by that step's text.
    QTest::addColumn<int>("step");
    // Another holder of the office lock makes the first step fail.
    QTest::newRow("office lock") << "" << true << false << 0;
    // A folder that does not exist makes writing the receipts file fail.
    QTest::newRow("file") << "" << false << true << 1;
    // Only contract 106 fails, so the receipts inserted before it in the copy must be rolled back
    // with the rest.
    QTest::newRow("copy") << failingTrigger("recibo", "INSERT", "NEW.contrato = 106") << false << false << 2;
    QTest::newRow("emptying") << failingTrigger("prefoliar", "DELETE", "true") << false << false << 3;
    QTest::newRow("office") << failingTrigger("oficina", "UPDATE", "true") << false << false << 5;
    // This row fails when the transaction commits rather than inside a statement, so even the last
    // step rolls back.
    QTest::newRow("commit") << failingAtCommit("oficina", "UPDATE") << false << false << 6;
}

void TstFolioProcess::failedStep()
{
    QFETCH(QString, trigger);
    QFETCH(bool, lockHeld);
    QFETCH(bool, badFolder);
    QFETCH(int, step);
    bills(p_, QStringLiteral("101, 102, 106"));
    if (!trigger.isEmpty())
        testdb::exec(p_, trigger);
    // The optional creates the lock holder only for the office-lock row. It is destroyed, and its
    // destructor runs, when the slot returns.
    std::optional<OfficeLockHeld> otherClerk;
    if (lockHeld)
        otherClerk.emplace(p_, conn_);
    const QString folder = badFolder ? dir_.filePath(QStringLiteral("no/existe")) : dir_.path();
    const QString before = snapshot(p_, tables_);
    RecordingUi ui;
    // Every failed step is expected to throw db::Error and to show exactly one message.
    QVERIFY_THROWS_EXCEPTION(db::Error, FolioProcess::run(conn_, ui, "KM000001", "KM000003", folder));
    QCOMPARE(ui.messages.size(), 1);
    // The receipts file of this run, named in the file step.
    static const QRegularExpression file(QStringLiteral("^Error copiando en fichero temporal (.*/recibos-[a-z0-9]{8}\\.txt)\\. "
                                                        "El usuario de Windows debe tener permiso de escritura en "
                                                        "la carpeta del programa\\.$"));
    // The same placeholder name that replaces the run's random file name, so the step texts can be
    // built here and compared.
    const QString path = QDir(folder).filePath(QStringLiteral("recibos-xxxxxxxx.txt"));
    const QStringList steps{FolioProcess::stepCheck(),  FolioProcess::stepFile(path),
                            FolioProcess::stepCopy(),   FolioProcess::stepEmpty(),
                            FolioProcess::stepDeleteFile(path), FolioProcess::stepOffice(),
                            FolioProcess::stepCommit()};
    QString message = ui.messages.first();
    const QRegularExpressionMatch named =
        QRegularExpression(QStringLiteral("recibos-[a-z0-9]{8}\\.txt")).match(message);
    // Only messages that contain a receipts file name are rewritten; the other steps compare
    // unchanged.
    if (named.hasMatch())
        message.replace(named.capturedStart(), named.capturedLength(), QStringLiteral("recibos-xxxxxxxx.txt"));
    QCOMPARE(message, QStringLiteral("Error ") + steps.at(step));
    // The file step is also matched in full against the original message, random name included, so
    // its wording about write permission is checked.
    if (step == 1)
        QVERIFY2(file.match(ui.messages.first()).hasMatch(), qPrintable(ui.messages.first()));
    QCOMPARE(snapshot(p_, tables_), before);
    QVERIFY(!conn_.inTransaction());
    // No receipts file is left behind.
    QVERIFY(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

// The server ends the session while the receipts stream in: the clerk reads that the folio was not
// done, nothing of it is kept, and the next attempt goes through on the connection made again.
void TstFolioProcess::connectionLostInTheCopy()
{
    bills(p_, QStringLiteral("101, 102, 106"));
    // The trigger ends the backend that is inserting the receipt for contract 102, in the middle
    // of the copy. The earlier receipts of that transaction are lost along with the session.
    testdb::exec(p_, QStringLiteral("CREATE FUNCTION corta() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                    "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$;"
                                    "CREATE TRIGGER corta BEFORE INSERT ON recibo FOR EACH ROW "
                                    "WHEN (NEW.contrato = 102) EXECUTE FUNCTION corta()"));
    const QString before = snapshot(p_, tables_);
    RecordingUi ui;
    QString message, state;
    // The error is caught by hand rather than with QVERIFY_THROWS_EXCEPTION, so its message and
    // SQL state can be examined.
    try {
        FolioProcess::run(conn_, ui, "KM000001", "KM000003", dir_.path());
    } catch (const db::Error &e) {
        message = e.message();
        state = e.sqlState();
    }
    QCOMPARE(ui.messages, QStringList{QStringLiteral("Error ") + FolioProcess::stepCopy()});
    QCOMPARE(state, QString::fromLatin1(db::errors::kConnectionLost));
    QVERIFY2(message.startsWith(QStringLiteral("Se perdió la conexión con el servidor de la base de datos. La operación "
                                               "no se hizo: nada de lo que hacía la transacción quedó guardado.")),
             qPrintable(message));
    QCOMPARE(snapshot(p_, tables_), before);
    QVERIFY(!conn_.inTransaction());
    QVERIFY(QDir(dir_.path()).entryList(QDir::Files).isEmpty());

    // The trigger is dropped through p_, because conn_ lost its session.
    testdb::exec(p_, QStringLiteral("DROP TRIGGER corta ON recibo"));
    RecordingUi again;
    // The same conn_ object is used again after the loss. Exactly three receipts in month 24 shows
    // the failed run left none behind.
    QCOMPARE(FolioProcess::run(conn_, again, "KM000001", "KM000003", dir_.path()), FolioProcess::Result::Done);
    QCOMPARE(q(QStringLiteral("SELECT count(*) FROM recibo WHERE idmesano = 24")), QStringLiteral("3"));
}

void TstFolioProcess::action()
{
    // The audit row follows the dialog whatever happened in it; a folio'd office shows no dialog.
    RecordingUi ui;
    int shown = 0;
    // The callback counts how many times execute opens the dialog; returning true stands for a
    // dialog that accepted.
    FolioProcess::execute(conn_, ui, [&] { ++shown; return true; });
    QCOMPARE(shown, 1);
    QCOMPARE(ui.audits, QStringList{QStringLiteral("Foliar:Se realizó el foliado")});
    // Once the office is foliada, execute shows a message instead of the dialog (shown stays 1)
    // and writes no audit row.
    testdb::exec(p_, QStringLiteral("UPDATE oficina SET foliada = true"));
    RecordingUi done;
    FolioProcess::execute(conn_, done, [&] { ++shown; return true; });
    QCOMPARE(shown, 1);
    QCOMPARE(done.messages, QStringList{QStringLiteral("Ya la Oficina fue Foliada.")});
    QVERIFY(done.audits.isEmpty());
}

void TstFolioProcess::dialog()
{
    // rec collects the messages of the general error handler for the whole slot.
    testdb::Recorder rec;   // the general error handler's messages
    bills(p_, QStringLiteral("101"));
    RecordingUi ui;
    billing::TfrmPrevFoliar d(conn_, ui);
    QCOMPARE(d.windowTitle(), QStringLiteral("Foliar Recibos de Cobro"));
    d.show();
    // A failure keeps the dialog open and reaches the error handler.
    testdb::exec(p_, failingTrigger("recibo", "INSERT", "true"));
    QTest::keyClicks(d.FolioINI, QStringLiteral("km000001"));
    QTest::keyClicks(d.FolioFIN, QStringLiteral("km000001"));
    QCOMPARE(d.FolioINI->text(), QStringLiteral("KM000001"));
    // The failing run leaves the dialog open and reports through the error handler, not through
    // ui.
    d.BitBtn1->click();
    QVERIFY(d.isVisible());
    QVERIFY(!rec.errors.isEmpty());
    QVERIFY(rec.errors.constLast().contains(QStringLiteral("fallo provocado")));
    testdb::exec(p_, QStringLiteral("DROP TRIGGER falla ON recibo"));
    // With the trigger gone, the same click succeeds and the dialog closes as accepted.
    d.BitBtn1->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(q(QStringLiteral("SELECT folio FROM recibo WHERE idmesano = 24")), QStringLiteral("KM000001"));
}

// QTEST_MAIN is used because this test builds and clicks a widget dialog.
QTEST_MAIN(TstFolioProcess)
#include "tst_folio_process.moc"
