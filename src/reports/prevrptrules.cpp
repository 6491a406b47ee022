/*
 * Pure helpers behind the preview window that build its caption, decide which page buttons are
 * enabled, step the zoom, force the saved file's extension from the chosen filter, word the
 * overwrite question and check a typed page number.
 */
#include "reports/prevrptrules.h"

#include <QFileInfo>

namespace reports {

QString previewCaption(const QString &title, int pageCount, PreviewState state)
{
    QString s = title;
    // Only a count of exactly 1 takes the singular, so 0 pages reads " - 0 páginas".
    if (pageCount == 1)
        s += QStringLiteral(" - 1 Página");
    else
        s += QStringLiteral(" - %1 páginas").arg(pageCount);
    switch (state) {
    case PreviewState::Reading: s += QStringLiteral(" - Estado (LEYENDO)"); break;
    case PreviewState::Busy: s += QStringLiteral(" - Estado (OCUPADO)"); break;
    case PreviewState::Finished: s += QStringLiteral(" - Estado (FINALIZADO)"); break;
    }
    return s;
}

PageButtons pageButtons(int page, int count)
{
    PageButtons b;
    // On page 1 of 1 all four flags come out false; on page 2 of 5 all four are true.
    b.first = page != 1;
    b.previous = page >= 2;
    b.next = count > page;
    b.last = count != page;
    return b;
}

int zoomIn(int zoom)
{
    return zoom + 10;
}

int zoomOut(int zoom)
{
    // A zoom of 10 or less is returned unchanged, so 15 gives 5 and then 5 stays.
    return zoom > 10 ? zoom - 10 : zoom;
}

QString saveExtension(SaveKind kind)
{
    return kind == SaveKind::Text ? QStringLiteral(".TXT") : QStringLiteral(".QRP");
}

QString forcedSaveName(const QString &chosen, SaveKind kind)
{
    const int slash = chosen.lastIndexOf(QLatin1Char('/'));
    const int dot = chosen.lastIndexOf(QLatin1Char('.'));
    // Only '/' counts as a folder separator. "out.txt" gives "out" plus the new extension, while
    // in "/a.b/report" the dot lies before the last slash, so the whole name is kept and ".TXT" is
    // appended.
    const QString base = dot > slash ? chosen.left(dot) : chosen;
    return base + saveExtension(kind);
}

QString overwriteQuestion(const QString &path)
{
    return QStringLiteral("El Archivo ") + QFileInfo(path).fileName()
           + QStringLiteral(", Existe. Desea sobreecribrirlo ? ");
}

int pageToJump(const QString &typed, int count)
{
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    // Input is trimmed first, so " 3 " with 5 pages gives 3. Non-numbers, 0 and numbers past
    // `count` all give 0.
    return ok && n >= 1 && n <= count ? n : 0;
}

} // namespace reports
