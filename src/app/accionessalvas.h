#pragma once
// The backup's actions: backup, restore and the monthly export.

class TfrmDatos;

namespace app {

class TfrmMain;

void conectaSalvas(TfrmMain &principal, TfrmDatos &datos);

} // namespace app
