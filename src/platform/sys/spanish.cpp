#include "platform/sys/spanish.h"

#include <QApplication>
#include <QFileDevice>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace sys {

QLocale programLocale()
{
    QLocale locale(QLocale::Spanish, QLocale::LatinAmerica);
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

bool useSpanishMessages()
{
    if (!std::setlocale(LC_MESSAGES, "es_ES.UTF-8"))
        return false;
    // gettext reads LANGUAGE before the locale.
    qputenv("LANGUAGE", "es");
    // Translated texts come in the character set of LC_CTYPE: make it UTF-8.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0 && !std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "es_ES.UTF-8");
    return true;
}

QString fileErrorText(const QFileDevice &file)
{
    // Qt leaves these in English whatever the locale; the rest comes from the C library, in Spanish.
    static const QHash<QString, QString> spanish = {
        {QStringLiteral("No such file or directory"), QStringLiteral("no existe el fichero o la carpeta")},
        {QStringLiteral("Permission denied"), QStringLiteral("permiso denegado")},
        {QStringLiteral("Too many open files"), QStringLiteral("hay demasiados ficheros abiertos")},
        {QStringLiteral("No space left on device"), QStringLiteral("no queda espacio en el disco")},
        {QStringLiteral("file to open is a directory"), QStringLiteral("es una carpeta")},
        {QStringLiteral("Is a directory"), QStringLiteral("es una carpeta")},
        {QStringLiteral("Not a directory"), QStringLiteral("una parte de la ruta no es una carpeta")},
        {QStringLiteral("Read-only file system"), QStringLiteral("el sistema de ficheros es de sólo lectura")},
        {QStringLiteral("File exists"), QStringLiteral("el fichero ya existe")},
        {QStringLiteral("Disk quota exceeded"), QStringLiteral("se superó la cuota de disco")},
        {QStringLiteral("File too large"), QStringLiteral("el fichero es demasiado grande")},
        {QStringLiteral("Input/output error"), QStringLiteral("error de entrada/salida del disco")},
        {QStringLiteral("File name too long"), QStringLiteral("el nombre del fichero es demasiado largo")},
        {QStringLiteral("Operation not permitted"), QStringLiteral("operación no permitida")},
        {QStringLiteral("Unknown error"), QStringLiteral("error desconocido")},
    };
    const QString text = file.errorString().trimmed();
    if (const auto it = spanish.constFind(text); it != spanish.constEnd())
        return it.value();
    if (!text.isEmpty())
        return text;
    switch (file.error()) {
    case QFileDevice::ReadError:
        return QStringLiteral("no se pudo leer");
    case QFileDevice::WriteError:
        return QStringLiteral("no se pudo escribir");
    case QFileDevice::OpenError:
        return QStringLiteral("no se pudo abrir");
    case QFileDevice::ResourceError:
        return QStringLiteral("faltan recursos del sistema");
    default:
        return QStringLiteral("error desconocido");
    }
}

bool installSpanish(QApplication &app)
{
    QLocale::setDefault(programLocale());
    useSpanishMessages();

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
