#pragma once
// The launch of the catalogue's reports by code or class name: a menu entry opens the report's
// selection dialog made for one use (or runs the report straight away); the dialog's "&Aceptar"
// runs it for the choices.

#include "reports/catalog.h"

class QWidget;

namespace reports {

// Makes the report of a row and fills it from the choices: the logo it takes, the period label and
// the parameters. Nothing is opened yet.
std::unique_ptr<ReportBase> preparaReporte(const Despacho &d, const Eleccion &e, db::Connection *conec);

// The report of the code or class (looked up in the context's catalogue) made, filled, run and
// freed; returns once its preview is closed. An unknown key, errors of the database and pages that
// cannot be laid out raise db::Error.
void ejecutaReporte(const QString &clave, const Eleccion &e, const ReportContext &ctx, QWidget *parent = nullptr);

// What a report's menu entry does: its selection dialog made for one use, shown modally and freed;
// for a report without dialog, ejecutaReporte at once.
void launch(const QString &clave, const ReportContext &ctx, QWidget *parent = nullptr);

} // namespace reports
