#pragma once
// The window of one backup, restore or export archive: a progress bar while the zip component packs
// or unpacks, and the worker that asks for the archive and writes the audit row.

#include "backup/salvar.h"
#include "backup/tziparchiver.h"

#include <QDialog>

#include <functional>

class QProgressBar;

namespace backup {

class TfrmSalvar : public QDialog
{
    Q_OBJECT
public:
    TfrmSalvar(const Entorno &entorno, QWidget *parent = nullptr);
    ~TfrmSalvar() override;

    // The operation of the mode on the database named `baseDatos` ("Tornak", "Exportar"): a backup
    // or export packs `dump`, made by the caller; a restore unpacks its dump there (a folder of the
    // run's own, under the office folder's turn).
    void Procesa(quint8 modo, const QString &baseDatos, const QString &dump);

    // Asked once the clerk has named the archive, before anything is written: false ends the
    // operation there, writing nothing (it has said why).
    std::function<bool()> AntesDeEscribir;

    // Progress of the zip component: one step per 32768 bytes of the member.
    void ZipDataProgress(TZipArchiver *sender, ProgressType tipo, const QString &fichero, qint64 tamano);

    QProgressBar *Indicador = nullptr;
    TZipArchiver *ZipData = nullptr;

private:
    void salva(quint8 modo, const QString &baseDatos, const QString &dump);
    void restaura(const QString &dump);
    void borraBitacora();
    // The audit row of the finished operation and the clerk's message: "Proceso terminado.", or
    // what was done and that its audit row could not be written.
    void termina(quint8 modo, const QString &archivo);
    void paso();
    Entorno entorno_;
};

} // namespace backup
