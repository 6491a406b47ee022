/*
 * Turns a previewed report into plain text and shows it in the text viewer. escribeRpt has the
 * printer export tmp.txt into the report folder, splits it into lines, converts them with
 * textoRpt, writes rpt.txt and removes tmp.txt. ImprimeTxt then opens the viewer on rpt.txt and
 * keeps the preview disabled until the viewer closes. The folder can be redirected through the
 * static slot by ScopedCarpetaReportes.
 */
#include "reports/imprimetxt.h"

#include "platform/report/printer.h"
#include "platform/sys/officefolder.h"
#include "platform/sys/prompts.h"
#include "reports/tfrmvisortxt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

namespace reports {

namespace {

QString &carpetaSlot()
{
    static QString folder;
    return folder;
}

const QByteArray kFinPagina("\x0c\r", 2);

} // namespace

QString carpetaReportes()
{
    if (!carpetaSlot().isEmpty())
        return carpetaSlot();
    return sys::officeFolder() + QStringLiteral("/Reportes/");
}

// Adds the slash that callers append file names to, so "C:/x" becomes "C:/x/". An empty folder
// stays empty and so keeps the default.
ScopedCarpetaReportes::ScopedCarpetaReportes(const QString &folder)
    : ScopedValue(carpetaSlot(), folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
{
}

QByteArray textoRpt(const QStringList &lines)
{
    const QByteArray eol("\r\n");
    QByteArray out = eol + eol;
    for (const QString &line : lines)
        out += (line.contains(QLatin1String("qrlcp")) ? kFinPagina : line.toUtf8()) + eol;
    out += kFinPagina + eol;
    return out;
}

bool escribeRpt(rpt::ReportPrinter *printer, const QString &folder)
{
    if (!printer || !QDir(folder).exists())
        return false;
    const QString tmp = folder + QStringLiteral("tmp.txt");
    if (!printer->exportText(tmp))
        return false;
    QFile in(tmp);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(in.readAll());
    in.close();
    // Dropping one trailing newline stops split from adding an empty last line. An empty export
    // yields no lines, so rpt.txt holds only the two leading blank lines and the final page break.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    QFile out(folder + QStringLiteral("rpt.txt"));
    const QByteArray bytes = textoRpt(lines);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return false;
    out.close();
    return QFile::remove(tmp);
}

void ImprimeTxt(rpt::ReportPrinter *printer, QWidget *parent)
{
    const QString folder = carpetaReportes();
    QString error;
    TfrmVisorTxt *visor = nullptr;
    // The viewer belongs where the preview does (the open modal dialog, else the window below the
    // preview), so that it takes input; the preview waits for it without input, and cannot be
    // closed under its own running print.
    QWidget *duenio = QApplication::activeModalWidget();
    if (!duenio && parent && parent->parentWidget())
        duenio = parent->parentWidget()->window();
    if (escribeRpt(printer, folder))
        visor = TfrmVisorTxt::abre(folder + QStringLiteral("rpt.txt"), printer->title(), duenio, &error);
    if (!visor) {
        sys::prompts().inform(parent, QStringLiteral("Ocurrió un error. Imposible mostrar reporte"), QString(),
                              sys::Prompts::Kind::Information);
        return;
    }
    // QPointer stays null if the preview is destroyed while the wait processes events.
    QPointer<QWidget> previa = parent;
    if (previa)
        previa->setEnabled(false);
    rpt::waitUntilClosed(visor);
    if (previa)
        previa->setEnabled(true);
    QApplication::beep();
}

} // namespace reports
