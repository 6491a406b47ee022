// Speed of the audit-log viewer over 1,000,000 audit rows: its activation (the combo lists and
// every row into the grid) and one month's filter, each beside a plain read of the same rows in the
// same run. Settings: TORNAK_BENCH_HOST / TORNAK_BENCH_PORT / TORNAK_BENCH_DB (a database with the
// schema; the rows are added when the table holds fewer).

#include "benchconn.h"
#include "benchtime.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "reports/bitacora.h"
#include "reports/tfrmbit.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

const int kFilas = 1000000;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    try {
        db::Connection conn;
        configureBench(conn);
        // Two years of rows, about one every minute, from a few users, actions and tables.
        const int hay = conn.value(QStringLiteral("select count(*) from usuario_bitacora")).toInt();
        if (hay < kFilas)
            conn.exec(QStringLiteral(
                          "insert into usuario_bitacora (fecha, usuario, accion, tabla, contrato, detalles) "
                          "select timestamp '2023-01-01' + i * interval '63 seconds', 'usuario' || (i % 7), "
                          "(array['Inserta','Modifica','Borra','Entrada','Salir'])[1 + i % 5], "
                          "(array['contrato','metro','ruta','recibo'])[1 + i % 4], "
                          "case when i % 3 = 0 then null else 1000 + i % 5000 end, "
                          "'detalle del suceso número ' || i from generate_series(1, :n) as i"),
                      {{QStringLiteral("n"), kFilas - hay}});
        conn.exec(QStringLiteral("analyze usuario_bitacora"));
        const int filas = conn.value(QStringLiteral("select count(*) from usuario_bitacora")).toInt();

        reports::TfrmBit bit(&conn, reports::ReportContext());
        const double activa = timed([&] { bit.FormActivate(); });
        const int enGrilla = bit.QBitacora->viewCount();
        const double leeTodo = timed([&] { conn.query(reports::sentenciaInicial().sql); });
        const double listas = timed([&] { reports::listasBitacora(conn); });
        db::Dataset grilla(&conn, reports::sentenciaInicial().sql);
        const double abreGrilla = timed([&] { grilla.open(); });

        bit.ComboAno->setEditText(QStringLiteral("2024"));
        bit.ComboMes->setEditText(QStringLiteral("06"));
        const double filtra = timed([&] { bit.BSeleccionarClick(); });
        const int delMes = bit.QBitacora->viewCount();
        const reports::Sentencia mes = reports::sentenciaFiltro(bit.filtro());
        const double leeMes = timed([&] { conn.query(mes.sql, mes.params); });

        std::printf("audit rows: %d\n", filas);
        std::printf("%-44s %10s %10s\n", "step", "viewer ms", "plain ms");
        std::printf("%-44s %10.0f %10.0f\n", qPrintable(QStringLiteral("activation (lists + %1 rows)").arg(enGrilla)),
                    activa, leeTodo);
        std::printf("%-44s %10.0f %10s\n", "  of which: the eight combo lists", listas, "");
        std::printf("%-44s %10.0f %10.0f\n", "  of which: every row into a dataset", abreGrilla, leeTodo);
        std::printf("%-44s %10.0f %10.0f\n", qPrintable(QStringLiteral("filter 06/2024 (%1 rows)").arg(delMes)), filtra,
                    leeMes);
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
