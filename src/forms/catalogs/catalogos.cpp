/*
 * Screen-free catalog rules: route flags as the texts "1"/"0", the administrator-plus-password
 * gate on tariffs, loading and saving the report logo files, and saving a route together with the
 * contract service changes its stop flags imply. guardaRuta is the one function here that writes
 * to the database. It locks the stored route row, compares each stored flag with the edited one,
 * and turns each change into a contract update through cambioServicio and sentenciaServicio. It
 * then posts the row and commits, all in one transaction.
 */
#include "forms/catalogs/catalogos.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QPainter>
#include <QSaveFile>

namespace catalogos {

namespace {
// Fixed access password of the tariff blocks.
const QString kClaveTarifas = QStringLiteral("tocaburi*4");
} // namespace

// Only the exact text "1" is active; empty, null, "0" or anything else counts as inactive.
bool banderaActiva(const QString &texto)
{
    return texto == QLatin1String("1");
}

QString textoBandera(bool activa)
{
    return activa ? QStringLiteral("1") : QStringLiteral("0");
}

AccesoTarifas accesoTarifas(int tipoUsuario, const QString &clave)
{
    // Type 0 is the administrator; any other type is refused before the password is even compared.
    if (tipoUsuario != 0)
        return AccesoTarifas::NoAdministrador;
    return clave == kClaveTarifas ? AccesoTarifas::Permitido : AccesoTarifas::ClaveIncorrecta;
}

QString mensajeAcceso(AccesoTarifas a)
{
    switch (a) {
    case AccesoTarifas::NoAdministrador:
        return QStringLiteral("Para ejecutar esta operación debe ser Administrador del Sistema");
    case AccesoTarifas::ClaveIncorrecta:
        return QStringLiteral("Contraseña incorrecta");
    case AccesoTarifas::Permitido:
        break;
    }
    return QString();
}

QString archivoLogo()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Logo.bmp"));
}

QString archivoOrigenLogo()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Logo.txt"));
}

QImage cargaLogo(const QString &archivo)
{
    // A missing or unreadable file leaves img null, which callers take as having no logo.
    QImage img;
    if (!archivo.isEmpty())
        img.load(archivo);
    return img;
}

bool guardaLogo(const QImage &imagen, const QString &origen, QString *error, const QString &bmp,
                const QString &txt)
{
    auto falla = [error](const QString &m) {
        if (error)
            *error = m;
        return false;
    };
    if (imagen.isNull())
        return falla(QStringLiteral("No hay ningún logotipo que guardar."));

    // A bitmap has no transparency: flatten it on white.
    QImage plano(imagen.size(), QImage::Format_RGB32);
    // An RGB32 image has no alpha channel, so painting the picture over white turns transparent
    // pixels white before it is saved as a bitmap.
    plano.fill(Qt::white);
    {
        QPainter p(&plano);
        p.drawImage(0, 0, imagen);
    }

    // QSaveFile writes to a temporary file and replaces the target only on commit, so an early
    // failure leaves the old logo files as they were.
    QSaveFile fBmp(bmp);
    if (!fBmp.open(QIODevice::WriteOnly) || !plano.save(&fBmp, "BMP"))
        return falla(QStringLiteral("No se pudo escribir el archivo %1.").arg(QDir::toNativeSeparators(bmp)));
    QSaveFile fTxt(txt);
    if (!fTxt.open(QIODevice::WriteOnly | QIODevice::Text) || fTxt.write((origen + QLatin1Char('\n')).toUtf8()) < 0)
        return falla(QStringLiteral("No se pudo escribir el archivo %1.").arg(QDir::toNativeSeparators(txt)));
    // Both are written before either replaces its file.
    if (!fBmp.commit())
        return falla(QStringLiteral("No se pudo escribir el archivo %1.").arg(QDir::toNativeSeparators(bmp)));
    if (!fTxt.commit())
        return falla(QStringLiteral("No se pudo escribir el archivo %1.").arg(QDir::toNativeSeparators(txt)));
    return true;
}

CambioServicio cambioServicio(bool paralizadoAntes, bool paralizadoAhora)
{
    // Example: stored false and edited true gives Paralizar, true then false gives Reanudar, and
    // equal values give Ninguno.
    if (paralizadoAntes == paralizadoAhora)
        return CambioServicio::Ninguno;
    return paralizadoAhora ? CambioServicio::Paralizar : CambioServicio::Reanudar;
}

QString sentenciaServicio(Servicio s, CambioServicio c)
{
    // Any service other than Acueducto maps to the sewer column servalc.
    const QString col = s == Servicio::Acueducto ? QStringLiteral("servacu") : QStringLiteral("servalc");
    switch (c) {
    case CambioServicio::Paralizar:
        // The %1='S' condition leaves contracts marked 'N', and those already 'P', untouched;
        // resuming below likewise only touches 'P'.
        return QStringLiteral("update contrato set %1='P' where idRuta=:idRuta and %1='S'").arg(col);
    case CambioServicio::Reanudar:
        return QStringLiteral("update contrato set %1='S' where idRuta=:idRuta and %1='P'").arg(col);
    case CambioServicio::Ninguno:
        break;
    }
    return QString();
}

void guardaRuta(db::Dataset &ruta)
{
    // A dataset that is not editing or inserting has nothing pending, so nothing is written.
    if (!ruta.isEditing())
        return;
    db::Connection *c = ruta.connection();
    if (!c)
        throw db::Error(QStringLiteral("La ruta no tiene conexión con la base de datos."));
    // Brings values still held by bound controls into the record before the flags are read and
    // compared below.
    ruta.updateRecord();

    // A new route has no stored flags to compare against, so only the post runs for it.
    const bool nueva = ruta.state() == db::Dataset::Insert;
    const db::Params p{{QStringLiteral("idRuta"), ruta.value(QStringLiteral("idRuta"))}};
    bool escrita = false;
    try {
        // The transaction runs on the route's own connection, so the contract updates and the post
        // commit or roll back together.
        db::Transaction tx(*c);
        if (!nueva) {
            // The flags as stored: only a real change of a flag touches the contracts.
            const QString antes = c->value(QStringLiteral("select paralizada::int::text || paralizadoalc::int::text "
                                                          "from ruta where idruta = :idRuta for update"),
                                           p);
            // When the result is not two characters, for example because no row was found, the
            // contract updates are skipped but the post still runs.
            if (antes.size() == 2) {
                const struct {
                    Servicio servicio;
                    QChar antes;
                    const char *campo;
                } banderas[] = {{Servicio::Acueducto, antes.at(0), "paralizada"},
                                {Servicio::Alcantarillado, antes.at(1), "paralizadoalc"}};
                for (const auto &b : banderas) {
                    const bool ahora = banderaActiva(ruta.fieldByName(QLatin1String(b.campo)).asString());
                    // Example: stored '0' and edited '1' for paralizada gives Paralizar, so the
                    // route's contracts with servacu 'S' become 'P'.
                    const QString sql = sentenciaServicio(b.servicio, cambioServicio(b.antes == QLatin1Char('1'), ahora));
                    if (!sql.isEmpty())
                        c->exec(sql, p);
                }
            }
        }
        // The post comes after the contract updates but inside the same transaction, so a failure
        // in either one rolls both back.
        ruta.post();
        // This is set only after the post succeeds, so that a commit failure after it triggers the
        // refresh below.
        escrita = true;
        tx.commit();
    } catch (...) {
        if (escrita)
            ruta.refresh();   // the row shows what the database kept
        throw;
    }
}

QString sentenciaCausas() { return QStringLiteral("select causa from metro_causas"); }

QString sentenciaMetrosSinLectura()
{
    return QStringLiteral(
        "SELECT Contrato.idRuta, Contrato.Contrato FROM Ruta INNER JOIN (Contrato INNER JOIN Metro ON "
        "Contrato.Contrato = Metro.Contrato) ON Ruta.idRuta = Contrato.idRuta WHERE (((Metro.LecturaActual) Is "
        "Null) AND ((Metro.Roto)=False) AND ((Metro.idMesAnoFin)=0) AND ((Contrato.Cerrado)=False) AND "
        "((Contrato.ServAcu)='S') AND ((Ruta.Paralizada)=False)) AND ((Ruta.idRuta)=:idRuta) order by "
        "Contrato.Contrato;");
}

QString mensajeSinMetrosPorLeer(int idRuta)
{
    // The route id is appended as plain digits, e.g. 12 ends the message with "ruta 12".
    return QStringLiteral("No existen metros sin lectura en la ruta ") + QString::number(idRuta);
}

} // namespace catalogos
