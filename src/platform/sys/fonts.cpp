#include "platform/sys/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace sys {

const QList<FontStandIn> &fontStandIns()
{
    static const QList<FontStandIn> list = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("fonts-liberation2")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("fonts-liberation2")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QStringLiteral("fonts-liberation2")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("fonts-liberation2")},
        {QStringLiteral("Bookman Old Style"), QStringLiteral("URW Bookman"), QStringLiteral("fonts-urw-base35")},
    };
    return list;
}

QStringList useFontStandIns()
{
    // Without a QGuiApplication the font database is not used and the static below is not yet
    // initialized, so a later call in a GUI run still does the work.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    static const QStringList missing = [] {
        for (const FontStandIn &f : fontStandIns()) {
            QFont::removeSubstitutions(f.family);
            QFont::insertSubstitution(f.family, f.standIn);
        }
        QStringList installed, lines;
        // A family found under two foundries reads "URW Bookman [urw]".
        for (const QString &name : QFontDatabase::families())
            installed << name.section(QStringLiteral(" ["), 0, 0);
        for (const FontStandIn &f : fontStandIns()) {
            const QString line =
                QStringLiteral("Falta la fuente «%1»: instale el paquete %2.").arg(f.standIn, f.package);
            if (!installed.contains(f.standIn, Qt::CaseInsensitive) && !lines.contains(line))
                lines << line;
        }
        return lines;
    }();
    return missing;
}

} // namespace sys
