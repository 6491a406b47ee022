#pragma once
// Screen-free rules of the catalogs and the routes-and-contracts window: route flags, the tariff
// access gate, the report logo files and the route-wide services of the contracts.

#include <QImage>
#include <QString>

namespace db {
class Connection;
class Dataset;
}

namespace catalogos {

// Route flags are the texts "1" and "0".
bool banderaActiva(const QString &texto);
QString textoBandera(bool activa);

// ---- Tariff access gate -------------------------------------------------------------------------

enum class AccesoTarifas { Permitido, NoAdministrador, ClaveIncorrecta };
// Non-administrators are refused before the password is looked at; the password is compared exactly.
AccesoTarifas accesoTarifas(int tipoUsuario, const QString &clave);
QString mensajeAcceso(AccesoTarifas a);   // empty for Permitido

// ---- Report logo --------------------------------------------------------------------------------

QString archivoLogo();       // "Logo.bmp" in the working folder
QString archivoOrigenLogo(); // "Logo.txt" in the working folder
// The logo picture, or a null image when the file is missing or unreadable.
QImage cargaLogo(const QString &archivo = archivoLogo());
// Saves `imagen` as a bitmap file (transparency flattened on white) and `origen` as the only line of
// the text file; on failure returns false with a message and neither file is replaced.
bool guardaLogo(const QImage &imagen, const QString &origen, QString *error,
                const QString &bmp = archivoLogo(), const QString &txt = archivoOrigenLogo());

// ---- Services of the contracts of a route -------------------------------------------------------

enum class Servicio { Acueducto, Alcantarillado };
enum class CambioServicio { Ninguno, Paralizar, Reanudar };

// What a change of the route's stop flag means for its contracts.
CambioServicio cambioServicio(bool paralizadoAntes, bool paralizadoAhora);
// The statement (parameter :idRuta) that stops a service only where the contract has it ("S" -> "P")
// or resumes it only where it was stopped ("P" -> "S"); a contract without the service ("N") is
// never touched. Empty for Ninguno.
QString sentenciaServicio(Servicio s, CambioServicio c);

// Posts the route row being edited and, in the same transaction, stops or resumes the services of
// the route's contracts as its flags "paralizada" and "paralizadoalc" changed from the stored ones.
// On any failure everything is rolled back, the row keeps its edit state and the error is raised.
void guardaRuta(db::Dataset &ruta);

// The unbroken current meters without reading of the open contracts with water service of one route
// (parameter :idRuta) whose water service is not stopped, by contract.
QString sentenciaMetrosSinLectura();
QString mensajeSinMetrosPorLeer(int idRuta);

// The causes of meter breakage, edited in their grid.
QString sentenciaCausas();

} // namespace catalogos
