#pragma once
// The folio: numbers the pre-folio's bills as the month's receipts.

#include <QString>

#include <functional>

namespace db {
class Connection;
}

namespace billing {

class ProcessUi;

class FolioProcess
{
public:
    enum class Result {
        Done,
        Refused,       // no bills, or the range does not give their count
        AlreadyFolioed // another clerk numbered them first ("Ya la Oficina fue Foliada.")
    };

    // A receipts file of its own for one run, in a folder: <folder>/recibos-<8 letters>.txt.
    static QString receiptsFile(const QString &folder);
    // The office's folder, where the receipts file is written.
    static QString programFolder();

    // Step texts, in order: each names what was under way when a failure stopped the run.
    static QString stepCheck();                   // "revisando el estado de la Oficina y los recibos."
    static QString stepFile(const QString &path); // "copiando en fichero temporal " + path + ". El usuario ..."
    static QString stepCopy();                    // "copiando en la tabla recibos."
    static QString stepEmpty();                   // "eliminando información de la tabla prefoliar."
    static QString stepDeleteFile(const QString &path); // "eliminando fichero " + path
    static QString stepOffice();                  // "actualizando Oficina a Foliada."
    static QString stepCommit();                  // "guardando el Foliado."

    // The action: refresh, refuse when already folio'd, run the dialog, then the "Foliar" audit row
    // once the dialog was shown, whatever was done in it. `runDialog` shows it and answers false
    // only when a numbering in it found the office folio'd by another clerk: the flag test
    // refused then, and no audit row is written.
    static void execute(db::Connection &conn, ProcessUi &ui, const std::function<bool()> &runDialog);

    // FoliaRecibos with the typed first and last folio. Refused (message shown, nothing changed)
    // without bills or when the range does not give exactly the bills' count (checkFolioRange).
    // Otherwise one transaction holding the office lock, where the flag and the range are tested
    // again (AlreadyFolioed / Refused with their message, nothing written): receipts numbered in
    // route, Consecutivo and contract order with ids after the largest one, written to a receipts
    // file of this run in `folder` (UTF-8, TAB-separated, CR LF), loaded into recibo by COPY from
    // the client, PreFoliar emptied, the file deleted, the office folio'd, "Proceso Terminado".
    // On a failure: rollback, the file deleted, "Error " + step, the error raised again.
    static Result run(db::Connection &conn, ProcessUi &ui, const QString &firstFolio, const QString &lastFolio,
                      const QString &folder = QString());
};

} // namespace billing
