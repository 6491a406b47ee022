// The browse lists as the clerk works them, from the main window's entries over the demo office:
// the record just added through the editor is the one "Modificar", "Mostrar Detalles" and "Eliminar"
// act on, and an add that the server refused and the clerk cancelled leaves "Eliminar" on the
// current record alone. The grid's current row and its highlight name that record too.

#include "app/acciones.h"
#include "app/tfrmmain.h"
#include "collection/tfrmbasemostrar1.h"
#include "data/datos.h"
#include "fakeprompts.h"
#include "forms/tfrmbaseedita.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/dbwidgets.h"
#include "testdb.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>

namespace {

// Runs `fn` on the next modal window other than `sobre` once it shows (the window's own loop holds
// the test's).
void enLaSiguiente(QWidget *sobre, std::function<void(QWidget *)> fn)
{
    auto *t = new QTimer;
    t->setInterval(5);
    QPointer<QWidget> antes(sobre);
    QObject::connect(t, &QTimer::timeout, t, [t, antes, fn] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == antes.data() || !w->isVisible())
            return;
        t->stop();
        t->deleteLater();
        fn(w);
    });
    t->start();
}

// What the grid's current row and its highlighted rows name, by `campo`: "current / selected".
QString marcas(db::DBGrid *g, const QString &campo)
{
    db::Dataset *ds = g->dataSource()->dataset();
    const db::Field &f = ds->fieldByName(campo);
    const QModelIndex cur = g->currentIndex();
    QStringList sel;
    for (const QModelIndex &i : g->selectionModel()->selectedRows())
        sel << ds->viewValue(i.row(), f).toString();
    sel.sort();
    return (cur.isValid() ? ds->viewValue(cur.row(), f).toString() : QStringLiteral("-")) + QStringLiteral(" / ") +
           sel.join(QLatin1Char(','));
}

} // namespace

class TstListas : public QObject
{
    Q_OBJECT

    TfrmDatos *d_ = nullptr;
    testdb::Params p_;
    QTemporaryDir dir_;
    std::optional<testdb::Recorder> rec_;   // one per test function

    QStringList ids(const QString &sql) { return testdb::column(p_, sql); }

    // Through the list's "Agragar Registro": the editor's first field typed, "&Aceptar" (which starts
    // the next record), then "&Cancelar y Cerrar"; the focus comes back to the grid.
    void agrega(forms::TfrmBaseMostrar *lista, const std::function<void(forms::TfrmBaseEdita *)> &llena)
    {
        enLaSiguiente(lista, [llena](QWidget *w) {
            auto *ed = qobject_cast<forms::TfrmBaseEdita *>(w);
            QVERIFY(ed);
            llena(ed);
            ed->BitBtn1->click();
            ed->BitBtn2->click();
        });
        lista->btnNuevo->click();
        QCoreApplication::processEvents();
    }

    // A list's entry, its dataset and table, the field naming its records, and the editor's fields a
    // new record gets: the first its key, the second (if any) a name made of it.
    struct Lista {
        QAction *accion;
        db::Dataset *ds;
        QString tabla, clave;
        QStringList campos;
        void llena(QWidget *editor, const QString &valor) const
        {
            for (int i = 0; i < campos.size(); ++i) {
                auto *e = editor->findChild<db::DBEdit *>(campos[i]);
                QVERIFY2(e, qPrintable(campos[i]));
                e->setFocus();
                QTest::keyClicks(e, i == 0 ? valor : QStringLiteral("lector ") + valor);
            }
        }
    };
    Lista lista(app::TfrmMain &w, const QString &cual)
    {
        if (cual == QLatin1String("entregas"))
            return {w.AccEntrega, d_->Entrega, QStringLiteral("recibo_entrega"), QStringLiteral("idactaentrega"),
                    {QStringLiteral("idLector")}};
        return {w.AccLector, d_->Lector, QStringLiteral("lectorcobrador"), QStringLiteral("idlector"),
                {QStringLiteral("IdLector"), QStringLiteral("Nombre")}};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testdb::programFolder(dir_.path()));
        p_ = testdb::freshDemo(QStringLiteral("tst_app_listas"));
        d_ = new TfrmDatos(p_.host, nullptr, p_.database);
        TipoUsuarioActual = 0;
    }
    void cleanupTestCase() { delete d_; }
    void init() { rec_.emplace(); }
    void cleanup() { rec_.reset(); }

    // Records added one over the other (the readers sorted by name first): the last one stored is
    // the current record of the dataset and of the grid, and the action works on it, also when
    // the server refused the last add and the clerk cancelled it.
    void accionSobreLoAgregado_data()
    {
        QTest::addColumn<QString>("cual");
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QStringList>("nuevos");   // what the editor's first field gets, in order
        QTest::addColumn<bool>("rechazado");       // the last one is refused
        for (const char *accion : {"Modificar", "Mostrar Detalles", "Eliminar"})
            QTest::addRow("entregas, %s", accion) << "entregas" << accion << QStringList{"1", "2"} << false;
        QTest::addRow("lectores, Modificar") << "lectores" << "Modificar" << QStringList{"77", "78"} << false;
        QTest::addRow("lectores, Eliminar") << "lectores" << "Eliminar" << QStringList{"87", "88"} << false;
        QTest::addRow("lectores, Eliminar tras un rechazo") << "lectores" << "Eliminar" << QStringList{"90", "3"}
                                                            << true;
    }
    void accionSobreLoAgregado()
    {
        QFETCH(QString, cual);
        QFETCH(QString, accion);
        QFETCH(QStringList, nuevos);
        QFETCH(bool, rechazado);
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        const Lista l = lista(w, cual);
        const QString todos = QStringLiteral("select %1 from %2 order by 1").arg(l.clave, l.tabla);
        QString nueva, enGrid, abierto;
        QStringList antes, despues;
        enLaSiguiente(nullptr, [&](QWidget *v) {
            auto *lista = qobject_cast<forms::TfrmBaseMostrar *>(v);
            QVERIFY(lista);
            QAbstractItemModelTester tester(lista->DBGrid1->model(),
                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
            if (cual == QLatin1String("lectores")) {
                const int nombre = 1;
                QCOMPARE(lista->DBGrid1->columnField(nombre)->name().toLower(), QStringLiteral("nombre"));
                lista->tituloClic(nombre);
            }
            for (const QString &n : nuevos)
                agrega(lista, [&](forms::TfrmBaseEdita *e) { l.llena(e, n); });
            nueva = ids(QStringLiteral("select max(%1) from %2").arg(l.clave, l.tabla)).value(0);
            enGrid = l.ds->value(l.clave).toString() + QStringLiteral(" | ") + marcas(lista->DBGrid1, l.clave);
            antes = ids(todos);
            if (accion == QLatin1String("Modificar")) {
                enLaSiguiente(lista, [&](QWidget *e) {
                    abierto = l.ds->value(l.clave).toString();
                    e->close();
                });
                lista->btnEditar->click();
            } else if (accion == QLatin1String("Mostrar Detalles")) {
                auto *documentos = qobject_cast<collection::TfrmBaseMostrar1 *>(lista);
                QVERIFY(documentos);
                enLaSiguiente(lista, [&](QWidget *det) {
                    auto *acta = det->findChild<QLabel *>(QStringLiteral("ResumenActa"));
                    abierto = acta ? acta->text() : QStringLiteral("(sin acta)");
                    det->close();
                });
                documentos->BitBtn2->click();
            } else {
                lista->btnEliminar->click();
                abierto = nueva;
                despues = ids(todos);
            }
            lista->close();
        });
        l.accion->trigger();
        QCOMPARE(rec_->errors.size(), rechazado ? 1 : 0);   // the server's refusal of the last one
        QCOMPARE(enGrid, QStringLiteral("%1 | %1 / %1").arg(nueva));
        QCOMPARE(abierto, nueva);
        if (accion == QLatin1String("Eliminar")) {
            // The record added last is gone, and nothing else.
            antes.removeOne(nueva);
            QCOMPARE(despues, antes);
        }
    }
};

QTEST_MAIN(TstListas)
#include "tst_listas.moc"
