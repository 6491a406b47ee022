#pragma once
// Plain-text printing of a previewed report: the pages go through the text export into
// "Reportes/tmp.txt", are copied into "Reportes/rpt.txt" with the report-end mark turned into a form
// feed, and rpt.txt is shown in the program's text viewer, from which it is printed.

#include "platform/sys/scopedvalue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace rpt {
class ReportPrinter;
}

namespace reports {

// "Reportes/" in the office's folder (ends with "/"); the program does not create it.
QString carpetaReportes();

// While it lives, carpetaReportes() answers `folder`.
class ScopedCarpetaReportes : sys::ScopedValue<QString>
{
public:
    explicit ScopedCarpetaReportes(const QString &folder);
};

// The bytes of rpt.txt for the lines of a text export: CR LF lines, two empty lines first, a line
// containing "qrlcp" replaced whole by FF CR, and one more FF CR line at the end; UTF-8.
QByteArray textoRpt(const QStringList &lines);

// Exports the pages to tmp.txt, writes rpt.txt from it and deletes tmp.txt. False on any failure
// (a half-written rpt.txt stays, as with the original).
bool escribeRpt(rpt::ReportPrinter *printer, const QString &folder);

// "Impresión txt": writes rpt.txt and shows it in the text viewer, titled with the report's title;
// returns when the viewer is closed (other windows stay usable) and beeps. Any failure shows
// "Ocurrió un error. Imposible mostrar reporte".
void ImprimeTxt(rpt::ReportPrinter *printer, QWidget *parent = nullptr);

} // namespace reports
