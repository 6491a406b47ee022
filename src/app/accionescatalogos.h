#pragma once
// The catalogs' actions: routes, reader-collectors, meter types, managers and tariff blocks in browse
// windows kept for the run, the breakage causes, the report logo and the tariff gate on the picture.

#include <QDialog>

#include <memory>
#include <vector>

class TfrmDatos;
namespace forms {
class TfrmBaseMostrar;
}

namespace app {

class TfrmMain;

class AccionesCatalogos
{
public:
    AccionesCatalogos(TfrmMain &principal, TfrmDatos &datos);
    ~AccionesCatalogos();

private:
    // A browse window and its record editor, made at first use.
    struct Catalogo {
        std::unique_ptr<forms::TfrmBaseMostrar> browse;
        std::unique_ptr<QDialog> editor;
    };
    std::vector<Catalogo> catalogos_;   // one per row of the catalog table
    QMetaObject::Connection puerta_;    // the tariff gate on the main window's picture
};

} // namespace app
