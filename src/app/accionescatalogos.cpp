/*
 * Registers the catalog handlers on the main window. For each row of a static table, the first
 * trigger makes a browse window and its record editor over that row's dataset; later triggers show
 * the same pair again. The breakage causes and logo dialogs are built and shown modally on each
 * trigger. The tariff dialog opens from a double click on the picture, and that connection is
 * dropped in the destructor. The handlers hold references into catalogos_, which is sized once in
 * the constructor and never resized, so those references stay valid.
 */
#include "app/accionescatalogos.h"

#include "app/tfrmmain.h"
#include "data/datos.h"
#include "forms/catalogs/tcausas.h"
#include "forms/catalogs/tfrmeddirectivo.h"
#include "forms/catalogs/tfrmedlector.h"
#include "forms/catalogs/tfrmedmetro_tarifas.h"
#include "forms/catalogs/tfrmedruta.h"
#include "forms/catalogs/tfrmedtipometro.h"
#include "forms/catalogs/tfrmlogo.h"
#include "forms/catalogs/tfrmtarifas.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/errors.h"
#include "platform/sys/helpcontexts.h"

namespace app {

namespace {

// Each instantiation builds its editor with no parent over the given dataset; the pointer is then
// held by Catalogo::editor.
template <class Editor>
QDialog *editor(db::Dataset *ds)
{
    return new Editor(nullptr, ds);
}

// The catalogs in browse windows: entry, dataset, record editor, caption, help context.
struct DefCatalogo {
    // Pointers to members let the table name an action and a dataset without instances; the
    // constructor resolves them with .* against the real objects.
    QAction *TfrmMain::*accion;
    db::Dataset *TfrmDatos::*datos;
    QDialog *(*editor)(db::Dataset *);
    const char *titulo;
    int ayuda;
    bool cierra = false;   // the dataset is closed once the window closes
};

// Only the routes row sets cierra, so only the routes dataset is closed when its browse window
// closes.
const DefCatalogo kCatalogos[] = {
    {&TfrmMain::AccRuta, &TfrmDatos::Ruta, editor<forms::TfrmEdRuta>, "Rutas de la Oficina", sys::ayuda::Rutas, true},
    {&TfrmMain::AccLector, &TfrmDatos::Lector, editor<forms::TfrmEdLector>, "Lectores Cobradores de la Oficina",
     sys::ayuda::Lectores},
    {&TfrmMain::AccTipoMetro, &TfrmDatos::TipoMetro, editor<forms::TfrmEdTipoMetro>, "Tipos de Metro Contadores.",
     sys::ayuda::TiposMetro},
    {&TfrmMain::AccDirectivo, &TfrmDatos::Directivo, editor<forms::TfrmEdDirectivo>, "Directivos de la Oficina",
     sys::ayuda::Directivos},
    {&TfrmMain::AccMetro_Tarifas, &TfrmDatos::Metro_Tarifas, editor<forms::TfrmEdMetro_Tarifas>,
     "Tarifas Sistema Metrado", sys::ayuda::Tarifas},
};

} // namespace

AccionesCatalogos::AccionesCatalogos(TfrmMain &principal, TfrmDatos &datos) : catalogos_(std::size(kCatalogos))
{
    for (size_t i = 0; i < std::size(kCatalogos); ++i) {
        const DefCatalogo &d = kCatalogos[i];
        Catalogo &c = catalogos_[i];
        db::Dataset *ds = datos.*d.datos;
        std::function<void()> alCerrar;
        if (d.cierra)
            alCerrar = [ds] { ds->close(); };
        // The handler captures d, an entry of the static table, and c, an element of catalogos_.
        // Both stay valid because the table is static and the vector keeps its size.
        principal.setManejador(principal.*d.accion, [&c, &d, ds, alCerrar] {
            // The browse window and the editor are made together, on the first trigger only.
            if (!c.browse) {
                c.browse = std::make_unique<forms::TfrmBaseMostrar>();
                c.editor.reset(d.editor(ds));
            }
            c.browse->MostrarGuardada(c.editor.get(), ds, QString::fromUtf8(d.titulo), d.ayuda, {}, alCerrar);
        });
    }
    // The causes dialog is a stack object, rebuilt and shown modally on each trigger.
    principal.setManejador(principal.AccMetroRotura,
                           [&principal, &datos] { forms::TCausas(&principal, datos.Conec).exec(); });
    principal.setManejador(principal.AccLogo, [&principal] { forms::TfrmLogo(&principal).exec(); });

    // The tariff blocks are reached through their access gate, a double click on the picture.
    puerta_ = QObject::connect(principal.Image2, &Imagen::dobleClic, &principal, [&principal, &datos] {
        db::guard([&] { forms::TfrmTarifas(&principal, datos.Metro_Tarifas).exec(); });
    });
}

AccionesCatalogos::~AccionesCatalogos()
{
    // Disconnecting removes the gate together with the actions; otherwise it would last as long as
    // the picture and the main window.
    QObject::disconnect(puerta_);
}

} // namespace app
