/*
 * Sets the program up in Spanish: a Latin American Spanish QLocale without digit grouping, gettext
 * and C library messages in Spanish, Qt's Spanish translation with a translator of its own asked
 * first, and a fixed day/month/year date format. fileErrorText and reasonText turn English error
 * reasons from Qt or the C library into Spanish in three stages. An exact table is tried first,
 * then anchored patterns whose nested reason is translated recursively, then a lookup of the C
 * library's English messages by error number. Text that matches none of these comes back
 * unchanged.
 */
#include "platform/sys/spanish.h"

#include <QApplication>
#include <QFileDevice>
#include <QHash>
#include <QRegularExpression>
#include <QLibraryInfo>
#include <QTranslator>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string.h>

namespace sys {

QLocale programLocale()
{
    // Grouping separators are neither written nor accepted, so 1234 is written without a thousands
    // mark and text containing one is rejected on reading.
    QLocale locale(QLocale::Spanish, QLocale::LatinAmerica);
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

bool useSpanishMessages()
{
    // When es_ES.UTF-8 is not installed, setlocale fails, nothing else is changed and the result
    // is false. installSpanish ignores that result.
    if (!std::setlocale(LC_MESSAGES, "es_ES.UTF-8"))
        return false;
    // gettext reads LANGUAGE before the locale.
    qputenv("LANGUAGE", "es");
    // Translated texts come in the character set of LC_CTYPE: make it UTF-8.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0 && !std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "es_ES.UTF-8");
    return true;
}

namespace {

// What each kind of file error means, for a device that gives no better reason.
QString kindText(QFileDevice::FileError error)
{
    // NoError, UnspecifiedError and any kind not listed all end in the generic text after the
    // switch.
    switch (error) {
    case QFileDevice::ReadError: return QStringLiteral("no se pudo leer");
    case QFileDevice::WriteError: return QStringLiteral("no se pudo escribir");
    case QFileDevice::FatalError: return QStringLiteral("error grave del sistema de ficheros");
    case QFileDevice::ResourceError: return QStringLiteral("faltan recursos del sistema");
    case QFileDevice::OpenError: return QStringLiteral("no se pudo abrir");
    case QFileDevice::AbortError: return QStringLiteral("la operación se interrumpió");
    case QFileDevice::TimeOutError: return QStringLiteral("se agotó el tiempo de espera");
    case QFileDevice::RemoveError: return QStringLiteral("no se pudo borrar");
    case QFileDevice::RenameError: return QStringLiteral("no se pudo cambiar el nombre");
    case QFileDevice::PositionError: return QStringLiteral("no se pudo ir a la posición pedida");
    case QFileDevice::ResizeError: return QStringLiteral("no se pudo cambiar el tamaño");
    case QFileDevice::PermissionsError: return QStringLiteral("no se pudieron cambiar los permisos");
    case QFileDevice::CopyError: return QStringLiteral("no se pudo copiar");
    case QFileDevice::NoError:
    case QFileDevice::UnspecifiedError: break;
    }
    return QStringLiteral("error desconocido");
}

// The C library's message of an error number in a locale.
QString libcText(int number, const char *localeName)
{
    // A locale object is built just for this call, so the process's own locale is left untouched.
    // An empty string comes back when that locale is not installed.
    const locale_t locale = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, localeName, locale_t(nullptr));
    if (!locale)
        return QString();
    // The text is copied into a QString before freelocale, because POSIX lets freelocale
    // invalidate the string that strerror_l returned.
    const QString text = QString::fromUtf8(strerror_l(number, locale));
    freelocale(locale);
    return text;
}

// Spanish for a reason given in English by Qt or by the C library; an empty string for a text that
// is neither (already Spanish).
QString spanishReason(const QString &text)
{
    // Qt's own reasons, and the C library's most frequent ones in our words.
    static const QHash<QString, QString> fixed = {
        {QStringLiteral("No such file or directory"), QStringLiteral("no existe el fichero o la carpeta")},
        {QStringLiteral("Permission denied"), QStringLiteral("permiso denegado")},
        {QStringLiteral("Too many open files"), QStringLiteral("hay demasiados ficheros abiertos")},
        {QStringLiteral("No space left on device"), QStringLiteral("no queda espacio en el disco")},
        {QStringLiteral("Is a directory"), QStringLiteral("es una carpeta")},
        {QStringLiteral("Not a directory"), QStringLiteral("una parte de la ruta no es una carpeta")},
        {QStringLiteral("Read-only file system"), QStringLiteral("el sistema de ficheros es de sólo lectura")},
        {QStringLiteral("File exists"), QStringLiteral("el fichero ya existe")},
        {QStringLiteral("Disk quota exceeded"), QStringLiteral("se superó la cuota de disco")},
        {QStringLiteral("File too large"), QStringLiteral("el fichero es demasiado grande")},
        {QStringLiteral("Input/output error"), QStringLiteral("error de entrada/salida del disco")},
        {QStringLiteral("File name too long"), QStringLiteral("el nombre del fichero es demasiado largo")},
        {QStringLiteral("Operation not permitted"), QStringLiteral("operación no permitida")},
        {QStringLiteral("file to open is a directory"), QStringLiteral("es una carpeta")},
        {QStringLiteral("Filename refers to a directory"), QStringLiteral("es una carpeta")},
        {QStringLiteral("Writing canceled by application"), QStringLiteral("la escritura se canceló")},
        {QStringLiteral("Partial write. Partition full?"), QStringLiteral("la escritura quedó a medias: ¿disco lleno?")},
        {QStringLiteral("No file engine available"), QStringLiteral("no se puede acceder a ese fichero")},
        {QStringLiteral("No file engine available or engine does not support UnMapExtension"),
         QStringLiteral("no se puede liberar la copia en memoria del fichero")},
        {QStringLiteral("Source file does not exist."), QStringLiteral("el fichero de origen no existe")},
        {QStringLiteral("Destination file exists"), QStringLiteral("el fichero de destino ya existe")},
        {QStringLiteral("Destination file is the same file."), QStringLiteral("el fichero de destino es el mismo")},
        {QStringLiteral("Cannot remove source file"), QStringLiteral("no se pudo borrar el fichero de origen")},
        {QStringLiteral("Will not rename sequential file using block copy"),
         QStringLiteral("un fichero secuencial no se renombra copiándolo")},
        {QStringLiteral("No file name specified"), QStringLiteral("falta el nombre del fichero")},
        {QStringLiteral("Empty filename passed to function"), QStringLiteral("falta el nombre del fichero")},
        {QStringLiteral("Broken filename passed to function"), QStringLiteral("el nombre del fichero no es válido")},
        {QStringLiteral("The device is not open"), QStringLiteral("el fichero no está abierto")},
        {QStringLiteral("device not open"), QStringLiteral("el fichero no está abierto")},
        {QStringLiteral("Cannot call seek on a sequential device"),
         QStringLiteral("no se puede saltar a una posición de un fichero secuencial")},
        {QStringLiteral("Failed due to read transaction being in progress"), QStringLiteral("hay una lectura en curso")},
    };
    // Exact, case-sensitive matches come first. Several English texts map to the same Spanish one.
    if (const auto it = fixed.constFind(text); it != fixed.constEnd())
        return it.value();

    // Qt's reasons that name a file (%1) or carry another reason (%2, or %1 where marked).
    struct Pattern {
        const char *english;
        const char *spanish;
        // The index is 1-based, counting the capture groups only.
        int reason;   // which capture is a reason of its own, 0 for none
    };
    static const Pattern patterns[] = {
        {"Cannot create (.*) for output: (.*)", "no se pudo crear %1 para escribir: %2", 2},
        {"Cannot open (.*) for input", "no se pudo abrir %1 para leer", 0},
        {"Cannot open for output: (.*)", "no se pudo abrir para escribir: %1", 1},
        {"Cannot open destination file: (.*)", "no se pudo abrir el fichero de destino: %1", 1},
        {"Failure to write block: (.*)", "no se pudo escribir un bloque: %1", 1},
        {"Error while renaming: (.*)", "no se pudo cambiar el nombre: %1", 1},
        {"Unable to restore from (.*): (.*)", "no se pudo restaurar desde %1: %2", 2},
        {"Existing file (.*) is not writable", "no se puede escribir en el fichero existente %1", 0},
    };
    // Patterns are tried in order, and the first full match wins. Each regular expression is
    // compiled anew on every call.
    for (const Pattern &p : patterns) {
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(p.english))).match(text);
        if (!m.hasMatch())
            continue;
        // Capture 0 is the whole text, so dropping it leaves parts holding only the groups, in
        // order.
        QStringList parts = m.capturedTexts().mid(1);
        if (p.reason) {
            // The nested reason goes through the same three stages. For example, "Cannot open for
            // output: Permission denied" becomes "no se pudo abrir para escribir: permiso
            // denegado". A nested reason that is not recognised stays in English.
            const QString inner = spanishReason(parts[p.reason - 1]);
            if (!inner.isEmpty())
                parts[p.reason - 1] = inner;
        }
        QString out = QString::fromUtf8(p.spanish);
        // Each arg() fills the lowest-numbered remaining placeholder, so the parts land on %1, %2
        // in capture order.
        for (const QString &part : parts)
            out = out.arg(part);
        return out;
    }

    // Any other message of the C library in English: its Spanish text.
    static const QHash<QString, int> libcEnglish = [] {
        // Built once, on first use: the C locale's text for every error number from 1 to 255,
        // keyed by that text. When two numbers share a text, the later number replaces the
        // earlier.
        QHash<QString, int> numbers;
        for (int number = 1; number < 256; ++number)
            numbers.insert(libcText(number, "C"), number);
        return numbers;
    }();
    if (const auto it = libcEnglish.constFind(text); it != libcEnglish.constEnd()) {
        // When the Spanish text is missing, or is the same English text, the message falls back to
        // the error's number.
        const QString es = libcText(it.value(), "es_ES.UTF-8");
        return es.isEmpty() || es == text ? QStringLiteral("error número %1 del sistema").arg(it.value()) : es;
    }
    // An empty result tells reasonText, and a pattern's recursion, to keep the text as given.
    return QString();
}

} // namespace

QString fileErrorText(const QFileDevice &file)
{
    // Trimmed, so a reason with surrounding whitespace still matches the tables exactly. Both the
    // untranslated and the translated "Unknown error" count as no reason, since a translator may
    // already be installed.
    const QString text = file.errorString().trimmed();
    // QIODevice's word when it has none of its own; the kind of error says more.
    if (text.isEmpty() || text == QLatin1String("Unknown error")
        || text == QCoreApplication::translate("QIODevice", "Unknown error"))
        return kindText(file.error());
    return reasonText(text);
}

QString reasonText(const QString &reason)
{
    const QString spanish = spanishReason(reason);
    return spanish.isEmpty() ? reason : spanish;
}

namespace {

// The texts of Qt's dialogs that its Spanish translation lacks (or gets wrong), in our words. Asked
// before Qt's translation; any other text is left to it.
class SpanishGaps : public QTranslator
{
public:
    // Owned by its parent, so it is deleted with the application.
    explicit SpanishGaps(QObject *parent) : QTranslator(parent) {}

    // A QTranslator with no file loaded reports itself empty. This one answers from the table
    // below instead, so it overrides that.
    bool isEmpty() const override { return false; }

    // Looks up by context and source text only, ignoring disambiguation and plural count. Any
    // other pair gets an empty QString, which lets the next translator answer.
    QString translate(const char *context, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        // Built once, on the first call, from rows of context, English source and Spanish text.
        static const QHash<QPair<QByteArray, QByteArray>, QString> texts = [] {
            const char *const table[][3] = {
                // The print dialog and its options.
                {"QPrintSettingsOutput", "Pages", "Páginas"},
                {"QPrintSettingsOutput",
                 "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a "
                 "hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
                 "Indique páginas o intervalos separados por comas; un intervalo son dos números unidos por un "
                 "guion. Por ejemplo, 3,5-7,9 imprime las páginas 3, 5, 6, 7 y 9."},
                {"QPrintSettingsOutput", "Double Sided Printing", "Impresión a doble cara"},
                {"QPrintSettingsOutput", "Off", "No"},
                {"QPrintSettingsOutput", "Long side binding", "Encuadernado por el lado largo"},
                {"QPrintSettingsOutput", "Short side binding", "Encuadernado por el lado corto"},
                {"QPrintDialog", "Invalid Pages Definition", "Páginas mal indicadas"},
                {"QPrintDialog",
                 "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define "
                 "ranges and make sure ranges do not intersect with each other.",
                 "«%1» no está bien escrito. Separe páginas e intervalos con «,», escriba cada intervalo con «-» y "
                 "cuide de que los intervalos no se solapen."},
                {"QPrintDialog", "Duplex Settings Conflicts", "Opciones de doble cara en conflicto"},
                {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
                 "Hay opciones de impresión a doble cara en conflicto. ¿Desea corregirlas?"},
                {"QPrintPropertiesWidget", "Advanced", "Avanzadas"},
                {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
                 "Hay opciones en conflicto. Corríjalas, por favor."},
                {"QPrintPropertiesDialog", "Page Setup Conflicts", "Opciones de página en conflicto"},
                {"QPrintPropertiesDialog", "There are conflicts in page setup options. Do you want to fix them?",
                 "Hay opciones de página en conflicto. ¿Desea corregirlas?"},
                {"QPrintPropertiesDialog", "Advanced Option Conflicts", "Opciones avanzadas en conflicto"},
                {"QPrintPropertiesDialog", "There are conflicts in some advanced options. Do you want to fix them?",
                 "Hay opciones avanzadas en conflicto. ¿Desea corregirlas?"},
                {"Print Device Input Slot", "Automatic", "Automática"},
                {"Print Device Output Bin", "Automatic", "Automática"},
                // The file dialog's kinds of entries.
                {"QAbstractFileIconProvider", "Drive", "Unidad"},
                {"QAbstractFileIconProvider", "Folder", "Carpeta"},
                // Qt's translation reads "for writing" here.
                {"QFile", "Cannot open %1 for input", "No se puede abrir %1 para leer"},
            };
            QHash<QPair<QByteArray, QByteArray>, QString> h;
            for (const auto &row : table)
                h.insert({QByteArray(row[0]), QByteArray(row[1])}, QString::fromUtf8(row[2]));
            return h;
        }();
        // The source text is taken as given, so it must match Qt's English wording exactly,
        // character for character.
        return texts.value({QByteArray(context), QByteArray(sourceText)});
    }
};

} // namespace

bool installSpanish(QApplication &app)
{
    // Set before any window exists, so each QLocale() and widget created later uses
    // programLocale().
    QLocale::setDefault(programLocale());
    useSpanishMessages();

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&app);
    // Loads qtbase_es from Qt's translation folder. When that file is missing, the translator is
    // deleted, only SpanishGaps is installed, and the return value is false.
    const bool loaded = translator->load(QStringLiteral("qtbase_es"), folder);
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    // Installed last, so asked first.
    QCoreApplication::installTranslator(new SpanishGaps(&app));
    return loaded;
}

QString shortDateFormat()
{
    // Two-digit day and month and a four-digit year, separated by slashes. formatDate and
    // parseDate both use it, so what one writes the other reads back.
    return QStringLiteral("dd/MM/yyyy");
}

QString formatDate(const QDate &date)
{
    // An invalid or null date gives an empty string.
    return date.isValid() ? date.toString(shortDateFormat()) : QString();
}

QDate parseDate(const QString &text)
{
    // Surrounding spaces are ignored. Text that does not fit the format gives an invalid QDate,
    // which callers test with isValid().
    return QDate::fromString(text.trimmed(), shortDateFormat());
}

} // namespace sys
