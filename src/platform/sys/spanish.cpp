#include "platform/sys/spanish.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace sys {

QLocale programLocale()
{
    QLocale locale(QLocale::Spanish, QLocale::LatinAmerica);
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

bool installSpanish(QApplication &app)
{
    QLocale::setDefault(programLocale());

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_es"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

QString shortDateFormat()
{
    return QStringLiteral("dd/MM/yyyy");
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(shortDateFormat()) : QString();
}

QDate parseDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), shortDateFormat());
}

} // namespace sys
