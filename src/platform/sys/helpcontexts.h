#pragma once
// The help file's contexts by name: windows, browse lists and menu entries carry one of these.

namespace sys::ayuda {

enum Contexto : int {
    Ninguno = 0,
    // Archivo
    Salvar = 1,
    Restaurar = 2,
    ExportarFoliar = 3,
    ExportarConsolidado = 4,
    ExportarTodo = 5,
    InicializaBD = 6,
    // Definiciones
    Usuarios = 10,
    Oficina = 11,
    Rutas = 13,
    Lectores = 14,
    TiposMetro = 15,
    Directivos = 16,
    Tarifas = 17,
    // Operaciones del mes
    Contratos = 18,
    PagosAdelantados = 19,
    PreFoliar = 20,
    Foliar = 21,
    Entrega = 22,
    Pago = 23,
    Cancelacion = 24,
    // Reportes
    RecibosTarifado = 25,
    RecibosMetrado = 26,
    ResumenRecibos = 27,
    ImporteFacturado = 28,
    ConsumoPromedio = 29,
    Paralizados = 30,
    SaldoClientes = 31,
    SaldoRutas = 32,
    IngresosRutas = 33,
    CuentasPorEdades = 34,
    ClientesConCuentas = 35,
    PendientesPorLector = 36,
    CancelacionesRutas = 37,
    DepositosRecibos = 38,
    DepositosAnticipados = 39,
    Cancelaciones = 40,
    HidrometrosPorTipos = 41,
    VidaUtilVencida = 42,
    ConsumosRuta = 43,
    ConsumosOficina = 44,
    // Ayuda
    Contenido = 45,
    // Windows of their own
    EdUsuario = 1038,
    BarraEstado = 1088,
    Acceso = 1136,
    VistaPrevia = 1171,
};

} // namespace sys::ayuda
