#pragma once
// The main window: menus, tool bar and actions, menu rights, status bars and the stop sequence.

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QPixmap>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class QDialog;
class QPlainTextEdit;
class QToolBar;
class TfrmDatos;
namespace forms {
class TfrmBaseMostrar;
}
namespace app {

enum class Menu;

// A status bar of fixed panels; the last panel takes the remaining width.
class BarraEstado : public QFrame
{
    Q_OBJECT
public:
    BarraEstado(const QStringList &textos, const QList<int> &anchos, QWidget *parent = nullptr);
    int panelCount() const { return int(panels_.size()); }
    QString panel(int i) const;
    void setPanel(int i, const QString &text);
    QLabel *panelLabel(int i) const { return panels_.value(i); }

private:
    QList<QLabel *> panels_;
    QList<int> anchos_;
};

// A picture that reports double clicks.
class Imagen : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void dobleClic();

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // Loads Logo.bmp and Server.txt from the working folder (creating Server.txt with "localhost").
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The data module, made after the main window (it takes the host from it); until it is handed in
    // the window reads and writes no data.
    void setDatos(TfrmDatos &datos) { datos_ = &datos; }

    // The database host read from Server.txt (trimmed).
    QString Servidor;
    // Set while a new record is being started from a browse window or the contract editor.
    bool Insertando = false;
    // Report logo (null when Logo.bmp could not be read).
    QPixmap Logo() const { return logo_; }

    // Actions. Those whose window belongs to another room stay disabled until it registers it.
    QAction *AccSalvar, *AccRestaurar, *AccExportarFoliar, *AccExportarConsolidado, *AccExportarTodo,
        *AccImportarLecturas, *AccExportarLeer, *AccInicializaBD, *AccSalir;
    QAction *AccDefUsuarios, *AccOfic, *AccMesAno, *AccRuta, *AccLector, *AccTipoMetro, *AccDirectivo,
        *AccMetro_Tarifas, *AccMetroRotura, *AccLogo;
    QAction *AccContrato, *AccPagoAdel, *AccPreFoliar, *AccFoliar, *AccEntrega, *AccPago, *AccCancelacion,
        *AccCambiaRuta, *AccPagoCaja, *AccPagoCajero;
    QAction *AccRpt2T, *AccRpt2Mm, *AccRpt3, *AccRpt3T, *AccRpt3M, *AccRecibosMet, *AccRpt15, *AccRpt16R,
        *AccRpt17R, *AccRptVentas, *AccRptVentasT, *AccRptVentasM, *AccRptVentasAl, *AccRpt7, *AccRptResVentas,
        *AccRpt8, *AccRpt9, *AccRpt9R, *AccRpt112, *AccRpt12, *AccRpt16, *AccRpt16X, *AccRpt172, *AccRpt20,
        *AccRpt18, *AccRpt19, *AccRelPago, *AccRelEntrega, *AccDeposito, *AccRpt21, *AccRpt22, *AccRptHistoMet,
        *AccMetroRoto, *AccConsumoEstado, *AccPrimeraLectura, *AccLectConsumo, *AccRptConsRuta, *AccRptConsOfic,
        *AccBitacora, *AccActaChequeras;
    QAction *AccAyuda, *AccAcercaDe, *AccChequera;
    QAction *AccScript, *AccScript2, *AccScript3;

    // Gives an action its window or process and enables it. The action's own checks (administrator,
    // month state, refresh: its row of the action table) run before `abre`.
    void setManejador(QAction *accion, std::function<void()> abre);
    // The report entries with the key of the report each runs in the catalogue.
    QList<std::pair<QAction *, QString>> entradasDeInforme() const;

    // Menu entry `nivel2` of the top-level menu `nivel1` (a submenu's own entry for a submenu),
    // null when there is none; top-level entries by their index alone.
    QAction *EntradaMenu(int nivel1, int nivel2) const;
    QAction *MenuPrincipal(int nivel1) const;
    // Tool-bar item `boton` (dividers count), null when there is none.
    QAction *Boton(int boton) const;
    int BotonCount() const { return int(botones_.size()); }
    QToolBar *ToolBar1 = nullptr;

    // Hides the entries and buttons the user's type may not use (rows of tipo_usuario_opciones).
    void AplicaDerechos();
    // Reopens the month, office and service datasets.
    void RefrescaDatos();
    // Fills the two status bars from the office, the work month, the host and the user.
    void ActualizaBarraEstado();
    // The stop sequence: "Salir" audit row (a failure is shown, the exit goes on), then the version record.
    void FormClose();

    BarraEstado *BarraEstado1 = nullptr;
    BarraEstado *BarraEstado2 = nullptr;
    Imagen *Image1 = nullptr;
    Imagen *Image2 = nullptr;
    QLabel *Image3 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

signals:
    // The window closed, its stop sequence run: the program ends.
    void cerrada();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QAction *accion(const QString &name, const QString &caption, int help = 0);
    QList<QAction *> llenaMenu(QWidget *contenedor, Menu menu);
    QAction *entrada(QWidget *contenedor, QAction *acc);
    QAction *boton(QAction *acc);
    void botonCargaInicial();
    void divisor();
    void creaCentro();
    void leeArchivos();
    void creaAcciones();
    void creaManejadores();
    void creaMenus();
    void creaBarra();
    void ejecuta(QAction *acc);
    bool pasaPrevio(int previo);
    bool soloAdministrador(const QString &mensaje);
    bool OficinaPrefoliada();
    void FormShow();

    TfrmDatos *datos_ = nullptr;
    QHash<QAction *, int> previo_;    // the checks of its row
    QHash<QAction *, std::function<void()>> abre_;
    QList<QAction *> principales_;    // [nivel1]
    QList<QAction *> botones_;        // [boton]
    std::unique_ptr<forms::TfrmBaseMostrar> usuarios_;   // browse of the users and its editor, kept for the run
    std::unique_ptr<QDialog> edUsuario_;
    QPixmap logo_;
    bool mostrada_ = false;
    bool cerrada_ = false;
};

} // namespace app
