// The contract editor over the real data module, offscreen: edit and save, cancel and close with
// their question, a new contract, the meter page, and a picture of the window.
#include "billing/contracts/contractmeter.h"
#include "billing/contracts/tfrmedcontratos.h"
#include "contractfixture.h"
#include "data/datos.h"
#include "platform/db/dbwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

class TstEdContratos : public fixture::LogicTest {
    Q_OBJECT
    std::unique_ptr<TfrmDatos> datos;

    std::unique_ptr<billing::TfrmEdContratos> openOn(int contrato)
    {
        frmDatos->RefrescaDatos();
        for (db::Dataset *ds : {frmDatos->Ruta, frmDatos->Cont, frmDatos->Metro, frmDatos->TipoMetro})
            if (!ds->isOpen())
                ds->open();
        frmDatos->Cont->locate(QStringLiteral("Contrato"), contrato);
        auto w = std::make_unique<billing::TfrmEdContratos>(*datos);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }

private slots:
    void init()
    {
        reset(QStringLiteral("tst_edcontratos"));
        qputenv("PGPORT", QByteArray::number(p.port));
        datos = std::make_unique<TfrmDatos>(p.host, nullptr, p.database);
    }
    void cleanup()
    {
        datos.reset();
        guard.reset();
    }

    void openEditsAndSaves()
    {
        auto w = openOn(100);
        // Opened on a contract: in edit, the search line off.
        QCOMPARE(frmDatos->Cont->state(), db::Dataset::Edit);
        QCOMPARE(frmDatos->Metro->state(), db::Dataset::Edit);
        QVERIFY(w->Aceptar->isEnabled());
        QVERIFY(!w->Editar->isEnabled());
        QVERIFY(!w->buscaUsuario->isEnabled());
        QVERIFY(w->TabSheet2->isEnabled());

        w->PageControl1->setCurrentWidget(w->TabSheet2);
        w->LecturaActual->setFocus();
        QTest::keyClicks(w->LecturaActual, QStringLiteral("132"));
        QTest::keyClick(w->LecturaActual, Qt::Key_Return); // Enter goes to Aceptar
        QCOMPARE(QApplication::focusWidget(), w->Aceptar);
        w->Aceptar->click();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
        QCOMPARE(row("select consumo || '|' || importe from metro where idmetro = 10"), QStringLiteral("32|11.00"));
        // Browsing again, with the panel of a metered contract: 11.00 + 4 x 0.75.
        QVERIFY(!w->Aceptar->isEnabled());
        QVERIFY(w->Editar->isEnabled());
        QCOMPARE(w->LabelImpTar->text(), QStringLiteral("0.00"));
        QCOMPARE(w->LabelImpAlc->text(), QStringLiteral("3.00"));
        QCOMPARE(w->LabelImpTotal->text(), QStringLiteral("14.00"));
        QCOMPARE(w->DBTextMetrado->text(), QStringLiteral("11.00"));
    }

    // "No" keeps the window and the typed values; "Yes" drops them and closes.
    void closeAsks()
    {
        auto w = openOn(100);
        frmDatos->Cont->setValue(QStringLiteral("Nombre"), QStringLiteral("CAMBIADO"));
        answer = false;
        w->Cerrar->click();
        QCOMPARE(questions, QStringList{QStringLiteral("¿Desea abandonar los cambios?")});
        QVERIFY(w->isVisible());
        QCOMPARE(frmDatos->Cont->value(QStringLiteral("Nombre")).toString(), QStringLiteral("CAMBIADO"));
        // Esc goes the same way.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        answer = true;
        w->Cerrar->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(frmDatos->Cont->state(), db::Dataset::Browse);
        QCOMPARE(row("select nombre from contrato where contrato = 100"), QStringLiteral("ANA PEREZ"));
    }

    void cancelThenNewContract()
    {
        auto w = openOn(200);
        answer = true;
        w->Cancelar->click();
        QVERIFY(w->Editar->isEnabled());
        QVERIFY(!w->PageControl1->isEnabled());

        bool insertando = false;
        w->onInsertando = [&](bool on) { insertando = on; };
        w->Nuevo->click();
        QVERIFY(insertando);
        QCOMPARE(frmDatos->Cont->state(), db::Dataset::Insert);
        QVERIFY(!w->TabSheet2->isEnabled()); // no meter before the contract exists
        const int numero = frmDatos->Cont->value(QStringLiteral("Contrato")).toInt();
        QCOMPARE(numero, 301);
        for (auto [edit, text] : {std::pair<db::DBEdit *, const char *>{w->edConsecutivo, "9"},
                                  {w->edNucleo, "55555"}, {w->edPersonas, "3"}, {w->edNombre, "nuevo vecino"},
                                  {w->edDireccion, "calle 9"}, {w->ServAcu, "s"}, {w->ServAlc, "n"}}) {
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromUtf8(text));
            edit->commit();
        }
        w->Aceptar->click();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
        QVERIFY(!insertando);
        QCOMPARE(row(QStringLiteral("select nombre || '|' || direccion || '|' || servacu || servalc || tipofacturado "
                                    "from contrato where contrato = %1").arg(numero)),
                 QStringLiteral("NUEVO VECINO|CALLE 9|SN0"));
        QCOMPARE(w->LabelImpTar->text(), QStringLiteral("4.50"));
        QCOMPARE(w->LabelImpTotal->text(), QStringLiteral("4.50"));
    }

    // Broken flag on the meter page: the cause list appears and the save bills the flat rate.
    void brokenFromThePage()
    {
        auto w = openOn(100);
        w->PageControl1->setCurrentWidget(w->TabSheet2);
        QVERIFY(w->ComboCausa->isHidden());
        w->Roto->click();
        QVERIFY(!w->ComboCausa->isHidden());
        QCOMPARE(w->ComboCausa->count(), 2);
        w->Aceptar->click();
        QCOMPARE(row("select roto::text || '|' || causa || '|' || importe from metro where idmetro = 10"),
                 QStringLiteral("true|AGUJA TRABADA|6.00"));
        QCOMPARE(w->lblTipoFacturado->text(), QStringLiteral("Metrado"));
    }

    void search()
    {
        auto w = openOn(100);
        w->Cancelar->click();
        w->buscaNombre->setText(QStringLiteral("ROSA"));
        QTest::keyClick(w->buscaNombre, Qt::Key_Return);
        QCOMPARE(frmDatos->Cont->value(QStringLiteral("Contrato")).toInt(), 300);
        w->buscaUsuario->setText(QStringLiteral("999"));
        QTest::keyClick(w->buscaUsuario, Qt::Key_Return);
        QCOMPARE(messages, QStringList{QStringLiteral("Registro inexistente")});
    }

    // Two clerks, each with the data module on a connection of its own, start a contract at once and
    // are offered the same number, then a meter each (on two flat-rate contracts), again the same
    // number: the second save of each takes the next free one, the meter follows its contract, and
    // the first one's rows stay as saved. A number the clerk typed that another contract holds is
    // refused in the clerk's words, with the next free one, and nothing is written.
    void twoClerksNewNumbers()
    {
        testdb::exec(p, "insert into contrato (contrato, idruta, nombre, direccion, consecutivo, npersonas, servacu, "
                        "servalc, nucleo, tipofacturado) values (400, 1, 'EVA RUIZ', 'CALLE 4', 4, 2, 'S', 'S', "
                        "'44444', '0')");
        auto otro = std::make_unique<TfrmDatos>(p.host, nullptr, p.database);
        frmDatos = datos.get();
        TfrmDatos *clerks[] = {datos.get(), otro.get()};
        std::vector<std::unique_ptr<billing::ContractMeterLogic>> logic;
        for (TfrmDatos *d : clerks) {
            d->RefrescaDatos();
            for (db::Dataset *ds : {d->Ruta, d->Cont, d->Metro})
                ds->open();
            logic.push_back(std::make_unique<billing::ContractMeterLogic>(*d->Conec, *d->Cont, *d->Metro));
        }
        // A save's outcome: empty when saved, else what stopped it (a failure fails the test, it does
        // not end it).
        auto guarda = [](billing::ContractMeterLogic &l) -> QString {
            try {
                return l.save().saved ? QString() : QStringLiteral("no se guardó");
            } catch (const db::Error &e) {
                return e.message();
            }
        };
        const char *names[] = {"PRIMERO", "SEGUNDO"};
        for (int i : {0, 1}) {
            db::Dataset *c = clerks[i]->Cont;
            c->insert();
            QCOMPARE(c->value(QStringLiteral("Contrato")).toInt(), 401);
            const QStringList vals = {"Consecutivo=5", "Nucleo=55555", "NPersonas=2", "Direccion=CALLE 5",
                                      "ServAcu=S", "ServAlc=S", QStringLiteral("Nombre=") + names[i]};
            for (const QString &v : vals)
                c->setValue(v.section('=', 0, 0), v.section('=', 1));
        }
        for (auto &l : logic)
            QCOMPARE(guarda(*l), QString());
        QCOMPARE(otro->Cont->value(QStringLiteral("Contrato")).toInt(), 402);
        QCOMPARE(row("select string_agg(contrato || ':' || nombre, ',' order by contrato) from contrato "
                     "where contrato > 400"),
                 QStringLiteral("401:PRIMERO,402:SEGUNDO"));

        const int flat[] = {200, 400};
        for (int i : {0, 1}) {
            QVERIFY(clerks[i]->Cont->locate(QStringLiteral("Contrato"), flat[i]));
            logic[size_t(i)]->startMeter();
            db::Dataset *m = clerks[i]->Metro;
            QCOMPARE(m->value(QStringLiteral("IdMetro")).toInt(), 31);
            m->setValue(QStringLiteral("idTipoMetro"), 1);
            m->setValue(QStringLiteral("NumeroSerie"), QString::fromLatin1(names[i]));
            m->setValue(QStringLiteral("LecturaAnterior"), 0);
            m->setValue(QStringLiteral("LecturaActual"), 4);
        }
        for (auto &l : logic)
            QCOMPARE(guarda(*l), QString());
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
        QCOMPARE(row("select string_agg(idmetro || ':' || contrato || ':' || numeroserie, ',' order by idmetro) "
                     "from metro where idmetro > 30"),
                 QStringLiteral("31:200:PRIMERO,32:400:SEGUNDO"));

        // A typed number: one another contract holds is refused, a free one is kept.
        db::Dataset *c = otro->Cont;
        c->insert();
        for (const QString v : {"Consecutivo=6", "Nucleo=66666", "NPersonas=1", "Nombre=TERCERO",
                                 "Direccion=CALLE 6", "ServAcu=S", "ServAlc=N", "Contrato=100"})
            c->setValue(v.section('=', 0, 0), v.section('=', 1));
        QCOMPARE(guarda(*logic[1]), QStringLiteral("Ya existe el Contrato 100; escriba otro número (el siguiente "
                                                   "libre es 403)."));
        QCOMPARE(c->state(), db::Dataset::Insert);
        QCOMPARE(row("select count(*) || ':' || max(contrato) from contrato"), QStringLiteral("6:402"));
        QVERIFY(!otro->Conec->inTransaction());
        c->setValue(QStringLiteral("Contrato"), 500);
        QCOMPARE(guarda(*logic[1]), QString());
        QCOMPARE(row("select nombre from contrato where contrato = 500"), QStringLiteral("TERCERO"));
    }

    // A picture of each page for a look, and no control cut by the fixed size.
    void picture()
    {
        auto w = openOn(100);
        QTemporaryDir dir;
        w->PageControl1->setCurrentWidget(w->TabSheet1);
        QVERIFY(w->grab().save(dir.filePath(QStringLiteral("edcontratos-contrato.png"))));
        w->PageControl1->setCurrentWidget(w->TabSheet2);
        QVERIFY(w->grab().save(dir.filePath(QStringLiteral("edcontratos-metro.png"))));
        for (QWidget *c : w->findChildren<QWidget *>()) {
            if (!c->isVisibleTo(w.get()) || qobject_cast<QTabWidget *>(c->parentWidget()))
                continue;
            if (auto *l = qobject_cast<QLabel *>(c); l && !l->text().isEmpty() && !l->wordWrap())
                QVERIFY2(l->width() >= l->sizeHint().width() - 1, qPrintable(l->text()));
        }
        // Household data in reading order.
        QCOMPARE(w->edNucleo->nextInFocusChain(), static_cast<QWidget *>(w->edPersonas));
        QCOMPARE(w->edPersonas->nextInFocusChain(), static_cast<QWidget *>(w->edNombre));
    }
};

QTEST_MAIN(TstEdContratos)
#include "tst_edcontratos.moc"
