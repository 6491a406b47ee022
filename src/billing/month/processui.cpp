/*
 * ProcessUi's default behaviour sends questions and messages through sys::prompts() with no parent
 * window and sends the wait window to the sys functions, while the progress calls do nothing.
 * MessageUi shows lists in the run-time list report and writes audit rows with InsertaBitacora on
 * the connection it holds.
 */
#include "billing/month/processui.h"

#include "data/datos.h"
#include "forms/reportedinamico.h"
#include "platform/db/connection.h"
#include "platform/sys/prompts.h"
#include "platform/sys/waitwindow.h"

namespace billing {

bool ProcessUi::confirm(const QString &question)
{
    return sys::prompts().ask(nullptr, question, QStringLiteral("Confirmación"));
}

void ProcessUi::inform(const QString &message, sys::Prompts::Kind kind)
{
    sys::prompts().inform(nullptr, message, QString(), kind);
}

void ProcessUi::showWait() { sys::showWaitWindow(); }
void ProcessUi::hideWait() { sys::hideWaitWindow(); }
void ProcessUi::progressStart(const QString &, int) {}
void ProcessUi::progressSet(int) {}
void ProcessUi::progressEnd() {}

void MessageUi::showList(db::Dataset &rows, const QString &title, int spacing)
{
    TfrmReporteDinamico report;
    report.MuestraDataSet(&rows, title, spacing, true);
}

void MessageUi::audit(const QString &action, const QString &details)
{
    InsertaBitacora(conn_, action, details);
}

} // namespace billing
