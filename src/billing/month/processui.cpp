#include "billing/month/processui.h"

#include "data/datos.h"
#include "forms/messages.h"
#include "forms/reportedinamico.h"
#include "platform/db/connection.h"
#include "platform/sys/waitwindow.h"

namespace billing {

void ProcessUi::showWait() { sys::showWaitWindow(); }
void ProcessUi::hideWait() { sys::hideWaitWindow(); }
void ProcessUi::progressStart(const QString &, int) {}
void ProcessUi::progressSet(int) {}
void ProcessUi::progressEnd() {}

bool MessageUi::confirm(const QString &question) { return forms::ask(question); }

void MessageUi::inform(const QString &message) { forms::inform(message); }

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
