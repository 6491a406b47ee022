#pragma once
// Rules of the preview window that need no screen: caption, page buttons, zoom steps and the
// name a saved report gets.

#include <QString>

namespace reports {

enum class PreviewState { Reading, Busy, Finished };

// Title + " - 1 Página" / " - n páginas" + " - Estado (...)".
QString previewCaption(const QString &title, int pageCount, PreviewState state);

struct PageButtons {
    bool first = false, previous = false, next = false, last = false;
};
// Enabled page buttons on page `page` (1-based) of `count`.
PageButtons pageButtons(int page, int count);

// Zoom in percent: +10 without limit; -10 only while above 10 (so 15 gives 5).
int zoomIn(int zoom);
int zoomOut(int zoom);

// Save dialog filters, in order; the selected one decides the extension.
enum class SaveKind { Text = 0, Prepared = 1 };
QString saveExtension(SaveKind kind);   // ".TXT" / ".QRP"
// The chosen name with its extension replaced by (or, without one, given) that of the filter.
QString forcedSaveName(const QString &chosen, SaveKind kind);
// "El Archivo <name>, Existe. Desea sobreecribrirlo ? " for the file's name without its folder.
QString overwriteQuestion(const QString &path);

// A typed page number to jump to: 0 when the text is not a page of `count`.
int pageToJump(const QString &typed, int count);

} // namespace reports
