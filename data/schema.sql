-- Company database: every table a company file holds. General.db has these
-- tables too (it is the template copied for each new company) plus the
-- general-only tables of general.sql.
--
-- Declared types are read back by the storage layer to convert rows: dates are
-- declared DATE (stored as 'YYYY-MM-DD' text, NULL when empty), logical values
-- BOOLEAN (stored 1/0), amounts and rates REAL (so a whole amount still comes
-- back as a number with decimals), texts VARCHAR(width) and long texts TEXT.
-- Written for SQLite 3.22: company files travel between installations.

-- Journal ---------------------------------------------------------------------

-- One row per journal line. Saving an entry deletes and re-inserts its lines,
-- so ids change; AUTOINCREMENT keeps an old id (still named by Efectos rows)
-- from being handed to another line.
CREATE TABLE Apuntes (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Asiento INTEGER NOT NULL DEFAULT 0,
  Diario VARCHAR(1) NOT NULL DEFAULT '1',
  Fecha DATE,
  Cuenta VARCHAR(10) NOT NULL DEFAULT '',
  Concepto VARCHAR(60) DEFAULT '',
  Tipo VARCHAR(1) NOT NULL DEFAULT 'D',
  Importe REAL NOT NULL DEFAULT 0,
  Iva BOOLEAN NOT NULL DEFAULT 0,
  Retencion BOOLEAN NOT NULL DEFAULT 0,
  Punteo BOOLEAN NOT NULL DEFAULT 0,
  Etiquetas INTEGER NOT NULL DEFAULT 0,
  Username VARCHAR(15) DEFAULT '',
  FPagoID INTEGER,
  FecVencim DATE,
  FecPago DATE,
  CriterioCaja BOOLEAN NOT NULL DEFAULT 0,
  TerceroID INTEGER,
  Color INTEGER,
  EstadoID INTEGER NOT NULL DEFAULT 0,
  Nota BOOLEAN NOT NULL DEFAULT 0,
  RemesaID INTEGER,
  Retenido BOOLEAN NOT NULL DEFAULT 0,
  -- The entry whose save reconciled this line (a collection or payment);
  -- NULL when reconciled by hand. Deleting that entry opens the line again.
  PunteoAsiento INTEGER
);

-- The entries each year-end close wrote (0: none), by the year it closed:
-- undoing the close takes away these alone. Huella is the fingerprint of the
-- year's lines as they were closed (services/cierres.h; NULL for a close
-- made before it was kept).
CREATE TABLE Cierres (
  Periodo INTEGER NOT NULL PRIMARY KEY,
  AsientoCierre INTEGER NOT NULL DEFAULT 0,
  AsientoApertura INTEGER NOT NULL DEFAULT 0,
  Huella TEXT
);

CREATE TABLE ApuntesEtiquetas (
  Asiento INTEGER NOT NULL,
  Etiqueta VARCHAR(10) NOT NULL,
  PRIMARY KEY (Asiento, Etiqueta)
);

CREATE TABLE Etiquetas (
  Nombre VARCHAR(10) NOT NULL PRIMARY KEY
);

CREATE TABLE Notas (
  AsientoID INTEGER PRIMARY KEY,
  Nota TEXT,
  Url1 TEXT,
  Url2 TEXT,
  Url3 TEXT
);

-- Monthly sums of the journal per account, year, month and journal. Kept by
-- the triggers of balances.sql; the program never writes it while saving.
CREATE TABLE Saldos (
  Cuenta VARCHAR(10) NOT NULL,
  Periodo INTEGER NOT NULL,
  Mes INTEGER NOT NULL,
  Diario VARCHAR(1) NOT NULL,
  Debe REAL NOT NULL DEFAULT 0,
  Haber REAL NOT NULL DEFAULT 0
);

-- Chart of accounts and master tables ------------------------------------------

CREATE TABLE Cuentas (
  Codigo VARCHAR(10) NOT NULL PRIMARY KEY,
  Nombre VARCHAR(60) DEFAULT '',
  Tipo VARCHAR(1) DEFAULT ''
);

CREATE TABLE CtasAgrup (
  Codigo VARCHAR(6) NOT NULL PRIMARY KEY,
  Nombre VARCHAR(60) DEFAULT '',
  Tipo VARCHAR(1) DEFAULT ''
);

CREATE TABLE Diarios (
  Codigo VARCHAR(1) NOT NULL PRIMARY KEY,
  Nombre VARCHAR(20) DEFAULT '',
  Sistema BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE Conceptos (
  Codigo VARCHAR(2) NOT NULL PRIMARY KEY,
  Nombre VARCHAR(20) DEFAULT ''
);

CREATE TABLE ConceptosBancarios (
  Codigo VARCHAR(2) NOT NULL PRIMARY KEY,
  Nombre VARCHAR(60) DEFAULT ''
);

CREATE TABLE Usuarios (
  Codigo VARCHAR(1) NOT NULL PRIMARY KEY,
  Nombre VARCHAR(20) DEFAULT '',
  Clave VARCHAR(32) DEFAULT '',
  EsAdmin BOOLEAN NOT NULL DEFAULT 0,
  SoloLectura BOOLEAN NOT NULL DEFAULT 0,
  Exportacion BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE Terceros (
  Codigo INTEGER PRIMARY KEY,
  Nombre VARCHAR(40) DEFAULT '',
  CifTipo INTEGER NOT NULL DEFAULT 1,
  Cif VARCHAR(20) DEFAULT '',
  CifPais VARCHAR(2) DEFAULT 'ES',
  PersonaFisica BOOLEAN NOT NULL DEFAULT 0,
  Irpf BOOLEAN NOT NULL DEFAULT 0,
  Iva BOOLEAN NOT NULL DEFAULT 1,
  Recargo BOOLEAN NOT NULL DEFAULT 0,
  Cliente BOOLEAN NOT NULL DEFAULT 0,
  Proveedor BOOLEAN NOT NULL DEFAULT 0,
  Trabajador BOOLEAN NOT NULL DEFAULT 0,
  Socio BOOLEAN NOT NULL DEFAULT 0,
  CuentaCliente VARCHAR(10) DEFAULT '',
  CuentaProveedor VARCHAR(10) DEFAULT '',
  CuentaTrabajador VARCHAR(10) DEFAULT '',
  CuentaSocio VARCHAR(10) DEFAULT '',
  CuentaContra VARCHAR(10) DEFAULT '',
  CuentaDirecto VARCHAR(10) DEFAULT '',
  IvaDefecto INTEGER NOT NULL DEFAULT 0,
  FPagoID INTEGER NOT NULL DEFAULT 0,
  CriterioCaja BOOLEAN NOT NULL DEFAULT 0,
  GrupoEmpresa BOOLEAN NOT NULL DEFAULT 0,
  ClaveIrpf VARCHAR(1) DEFAULT '',
  SubClaveIrpf VARCHAR(2) DEFAULT '',
  PorcentIrpf REAL NOT NULL DEFAULT 0,
  Direccion VARCHAR(40) DEFAULT '',
  Poblacion VARCHAR(40) DEFAULT '',
  Provincia VARCHAR(20) DEFAULT '',
  CodPostal VARCHAR(10) DEFAULT '',
  Pais VARCHAR(20) DEFAULT '',
  Email VARCHAR(40) DEFAULT '',
  Contacto VARCHAR(40) DEFAULT '',
  Telefono VARCHAR(20) DEFAULT '',
  Fax VARCHAR(20) DEFAULT '',
  BcoIban VARCHAR(4) DEFAULT '',
  BcoCod VARCHAR(4) DEFAULT '',
  BcoSuc VARCHAR(4) DEFAULT '',
  BcoDC VARCHAR(2) DEFAULT '',
  BcoCta VARCHAR(10) DEFAULT '',
  BcoPza VARCHAR(10) DEFAULT '',
  Swift VARCHAR(11) DEFAULT ''
);

CREATE TABLE TiposIva (
  Codigo INTEGER PRIMARY KEY,
  Tipo INTEGER NOT NULL DEFAULT 1,
  Clave INTEGER NOT NULL DEFAULT 0,
  ClaveHacienda INTEGER NOT NULL DEFAULT 0,
  Nombre VARCHAR(40) DEFAULT '',
  Iva REAL NOT NULL DEFAULT 0,
  CuentaIva VARCHAR(10) DEFAULT '',
  Recargo REAL NOT NULL DEFAULT 0,
  CuentaRec VARCHAR(10) DEFAULT '',
  Deducible BOOLEAN NOT NULL DEFAULT 1,
  AutoRep BOOLEAN NOT NULL DEFAULT 0,
  CuentaIvaAuto VARCHAR(10) DEFAULT '',
  IncluirEn347 BOOLEAN NOT NULL DEFAULT 1,
  IncluirEn340 BOOLEAN NOT NULL DEFAULT 1,
  StandBy BOOLEAN NOT NULL DEFAULT 0,
  EsIgic BOOLEAN NOT NULL DEFAULT 0,
  OnLine TEXT DEFAULT ''
);

CREATE TABLE IvaClavesHacienda (
  Tipo VARCHAR(1) NOT NULL,
  Clave INTEGER NOT NULL,
  Nombre VARCHAR(100) DEFAULT '',
  PRIMARY KEY (Tipo, Clave)
);

CREATE TABLE FormasDePago (
  FPagoID INTEGER PRIMARY KEY,
  ClaveHacienda VARCHAR(1) DEFAULT '',
  Nombre VARCHAR(20) DEFAULT '',
  TipoEfectoID INTEGER NOT NULL DEFAULT 1,
  Vencimientos INTEGER NOT NULL DEFAULT 0,
  Desplazamiento INTEGER NOT NULL DEFAULT 0,
  Intervalo INTEGER NOT NULL DEFAULT 0,
  Entrada INTEGER NOT NULL DEFAULT 0,
  DespMax INTEGER NOT NULL DEFAULT 0,
  DiaPago1 INTEGER NOT NULL DEFAULT 0,
  DiaPago2 INTEGER NOT NULL DEFAULT 0,
  DiaPago3 INTEGER NOT NULL DEFAULT 0,
  EfectoComercial BOOLEAN NOT NULL DEFAULT 0,
  EfectoGirado BOOLEAN NOT NULL DEFAULT 0
);

-- Invoices and taxes ---------------------------------------------------------------

-- Asiento is declared INT, not INTEGER, so that it does not become the rowid:
-- the VAT book can list invoices in the order they were recorded (rowid order),
-- whatever their entry numbers (negative ones included).
CREATE TABLE Facturas (
  Asiento INT NOT NULL PRIMARY KEY,
  Tipo VARCHAR(1) NOT NULL DEFAULT 'R',
  Fecha DATE,
  FechaOP DATE,
  NumDoc VARCHAR(15) DEFAULT '',
  AbonaDoc VARCHAR(15) DEFAULT '',
  Sujeto INTEGER NOT NULL DEFAULT 0,
  CtaSujeto VARCHAR(10) DEFAULT '',
  Concepto VARCHAR(60) DEFAULT '',
  CodIva1 INTEGER NOT NULL DEFAULT 0,
  Base1 REAL NOT NULL DEFAULT 0,
  Iva1 REAL NOT NULL DEFAULT 0,
  Rec1 REAL NOT NULL DEFAULT 0,
  CodIva2 INTEGER NOT NULL DEFAULT 0,
  Base2 REAL NOT NULL DEFAULT 0,
  Iva2 REAL NOT NULL DEFAULT 0,
  Rec2 REAL NOT NULL DEFAULT 0,
  CodIva3 INTEGER NOT NULL DEFAULT 0,
  Base3 REAL NOT NULL DEFAULT 0,
  Iva3 REAL NOT NULL DEFAULT 0,
  Rec3 REAL NOT NULL DEFAULT 0,
  TrasCta1 VARCHAR(10) DEFAULT '',
  TrasCta2 VARCHAR(10) DEFAULT '',
  TrasCta3 VARCHAR(10) DEFAULT '',
  TrasImp1 REAL NOT NULL DEFAULT 0,
  TrasImp2 REAL NOT NULL DEFAULT 0,
  TrasImp3 REAL NOT NULL DEFAULT 0,
  FPagoID INTEGER NOT NULL DEFAULT 0,
  Contado REAL NOT NULL DEFAULT 0,
  Vto1 DATE,
  Vto2 DATE,
  Vto3 DATE,
  Pago1 REAL NOT NULL DEFAULT 0,
  Pago2 REAL NOT NULL DEFAULT 0,
  Pago3 REAL NOT NULL DEFAULT 0,
  PagoDirect BOOLEAN NOT NULL DEFAULT 0,
  CtaDirect VARCHAR(10) DEFAULT '',
  TiqIni INTEGER,
  TiqFin INTEGER,
  ClaveOp VARCHAR(1),
  CriterioCaja BOOLEAN NOT NULL DEFAULT 0,
  Etiquetas INTEGER NOT NULL DEFAULT 0
);

-- Payments of cash-basis invoices, one row per VAT line of each payment.
CREATE TABLE CriterioCaja (
  CriterioCajaID INTEGER PRIMARY KEY AUTOINCREMENT,
  AsientoFac INTEGER NOT NULL DEFAULT 0,
  AsientoPag INTEGER NOT NULL DEFAULT 0,
  FecPago DATE,
  BasePago REAL NOT NULL DEFAULT 0,
  IvaPago REAL NOT NULL DEFAULT 0,
  CodIvaID INTEGER NOT NULL DEFAULT 0,
  FPagoID INTEGER NOT NULL DEFAULT 0,
  CuentaBancaria VARCHAR(28) DEFAULT '',
  ChequeBancario VARCHAR(28) DEFAULT '',
  RecPago REAL NOT NULL DEFAULT 0
);

CREATE TABLE Retenciones (
  Asiento INTEGER PRIMARY KEY,
  Tipo INTEGER NOT NULL DEFAULT 1,
  Fecha DATE,
  Sujeto INTEGER NOT NULL DEFAULT 0,
  BaseIrpf REAL NOT NULL DEFAULT 0,
  PorIrpf REAL NOT NULL DEFAULT 0,
  CuotaIrpf REAL NOT NULL DEFAULT 0
);

-- Portfolio and banks --------------------------------------------------------------

-- History of effect state changes; an effect's latest operation is its highest id.
CREATE TABLE Efectos (
  EfectoID INTEGER PRIMARY KEY AUTOINCREMENT,
  ApunteID INTEGER NOT NULL DEFAULT 0,
  Asiento INTEGER NOT NULL DEFAULT 0,
  Tipo INTEGER NOT NULL DEFAULT 1,
  NewEstadoID INTEGER NOT NULL DEFAULT 0,
  OldEstadoID INTEGER NOT NULL DEFAULT 0,
  FechaOp DATE,
  AsientoGen INTEGER
);

CREATE TABLE EstadoEfectos (
  EstadoEfectoID INTEGER PRIMARY KEY,
  Nombre VARCHAR(30) DEFAULT ''
);

CREATE TABLE TipoEfectos (
  TipoEfectoID INTEGER PRIMARY KEY,
  Nombre VARCHAR(30) DEFAULT ''
);

CREATE TABLE TipoRemesas (
  TipoRemesaID INTEGER PRIMARY KEY,
  Nombre VARCHAR(40) DEFAULT ''
);

-- The creation of a remittance reads the highest id after its insert;
-- AUTOINCREMENT keeps ids from being reused after a deletion.
CREATE TABLE Remesas (
  RemesaID INTEGER PRIMARY KEY AUTOINCREMENT,
  Operacion INTEGER NOT NULL DEFAULT 1,
  Fecha DATE,
  BancoID INTEGER NOT NULL DEFAULT 0,
  FecEnviada DATE,
  AsiEnviada INTEGER,
  FecCobrada DATE,
  AsiCobrada INTEGER,
  FecVencida DATE,
  AsiVencida INTEGER,
  Observ TEXT
);

CREATE TABLE Bancos (
  Codigo INTEGER PRIMARY KEY,
  Nombre VARCHAR(20) DEFAULT '',
  Plaza VARCHAR(20) DEFAULT '',
  Swift VARCHAR(11) DEFAULT '',
  SufRem VARCHAR(3) DEFAULT '000',
  CodIban VARCHAR(4) DEFAULT '',
  CodBanco VARCHAR(4) DEFAULT '',
  CodSuc VARCHAR(4) DEFAULT '',
  CodDC VARCHAR(2) DEFAULT '',
  CodCuenta VARCHAR(10) DEFAULT '',
  CtaConta VARCHAR(10) DEFAULT '',
  Tercero INTEGER NOT NULL DEFAULT 0
);

-- Bank automation rules: conditions on a statement movement and the entry or
-- script that turns it into an entry or invoice.
CREATE TABLE BancosAuto (
  Alias VARCHAR(10) NOT NULL PRIMARY KEY,
  Nombre VARCHAR(60) DEFAULT '',
  Tipo INTEGER NOT NULL DEFAULT 1,
  Prioridad INTEGER NOT NULL DEFAULT 1,
  CptoComun VARCHAR(2) DEFAULT '',
  CptoPropio VARCHAR(3) DEFAULT '',
  Entidad VARCHAR(4) DEFAULT '',
  Oficina VARCHAR(4) DEFAULT '',
  Cuenta VARCHAR(10) DEFAULT '',
  Operacion INTEGER NOT NULL DEFAULT 1,
  ImporteOp INTEGER NOT NULL DEFAULT 1,
  Importe REAL NOT NULL DEFAULT 0,
  DocumentoOp INTEGER NOT NULL DEFAULT 1,
  Documento INTEGER NOT NULL DEFAULT 0,
  Referencia1Op INTEGER NOT NULL DEFAULT 1,
  Referencia1 INTEGER NOT NULL DEFAULT 0,
  Referencia2Op INTEGER NOT NULL DEFAULT 1,
  Referencia2 VARCHAR(12) DEFAULT '',
  Comentario1Op INTEGER NOT NULL DEFAULT 1,
  Comentario1 VARCHAR(38) DEFAULT '',
  Comentario2Op INTEGER NOT NULL DEFAULT 1,
  Comentario2 VARCHAR(38) DEFAULT '',
  ContraDebe VARCHAR(10) DEFAULT '',
  ContraHaber VARCHAR(10) DEFAULT '',
  DescripDebe VARCHAR(60) DEFAULT '',
  DescripHaber VARCHAR(60) DEFAULT '',
  Script TEXT DEFAULT ''
);

-- Fixed assets -------------------------------------------------------------------

CREATE TABLE Activos (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Nombre VARCHAR(40) DEFAULT '',
  FechaCompra DATE,
  ValorCompra REAL NOT NULL DEFAULT 0,
  ValorResidual REAL NOT NULL DEFAULT 0,
  Tipo INTEGER NOT NULL DEFAULT 0,
  Metodo INTEGER NOT NULL DEFAULT 1,
  Anios INTEGER NOT NULL DEFAULT 0,
  HorasDia INTEGER NOT NULL DEFAULT 8,
  FechaBaja DATE,
  ValorBaja REAL NOT NULL DEFAULT 0,
  MotivoBaja TEXT DEFAULT '',
  Observ TEXT DEFAULT ''
);

CREATE TABLE ActivosApuntes (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Activo INTEGER NOT NULL DEFAULT 0,
  Periodo INTEGER NOT NULL DEFAULT 0,
  Importe REAL NOT NULL DEFAULT 0,
  Dias INTEGER NOT NULL DEFAULT 0,
  Asiento INTEGER
);

CREATE TABLE ActivosTipo (
  ActivoID INTEGER PRIMARY KEY,
  Nombre VARCHAR(20) DEFAULT '',
  Familia INTEGER NOT NULL DEFAULT 1,
  CoefMax REAL NOT NULL DEFAULT 0,
  PerMax INTEGER NOT NULL DEFAULT 0,
  CuentaDot VARCHAR(10) DEFAULT '',
  CuentaAcum VARCHAR(10) DEFAULT ''
);

CREATE TABLE ActivosFamilia (
  Codigo INTEGER PRIMARY KEY,
  Nombre VARCHAR(40) DEFAULT ''
);

-- Report layouts and saved queries ---------------------------------------------------

CREATE TABLE BalanceNormal (
  Codigo INTEGER PRIMARY KEY,
  Id VARCHAR(10) DEFAULT '',
  Calculo INTEGER NOT NULL DEFAULT 0,
  RtdoEjer BOOLEAN NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT ''
);

CREATE TABLE BalanceAbreviado (
  Codigo INTEGER PRIMARY KEY,
  Id VARCHAR(10) DEFAULT '',
  Calculo INTEGER NOT NULL DEFAULT 0,
  RtdoEjer BOOLEAN NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT ''
);

CREATE TABLE BalancePyme (
  Codigo INTEGER PRIMARY KEY,
  Id VARCHAR(10) DEFAULT '',
  Calculo INTEGER NOT NULL DEFAULT 0,
  RtdoEjer BOOLEAN NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT ''
);

CREATE TABLE PygNormal (
  Codigo INTEGER PRIMARY KEY,
  Id VARCHAR(10) DEFAULT '',
  Calculo INTEGER NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT ''
);

CREATE TABLE PygAbreviado (
  Codigo INTEGER PRIMARY KEY,
  Id VARCHAR(10) DEFAULT '',
  Calculo INTEGER NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT ''
);

CREATE TABLE PygPyme (
  Codigo INTEGER PRIMARY KEY,
  Id VARCHAR(10) DEFAULT '',
  Calculo INTEGER NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT ''
);

CREATE TABLE ConsultasAnaliticas (
  Nombre VARCHAR(40) NOT NULL PRIMARY KEY,
  CtaIni VARCHAR(10) DEFAULT '',
  CtaFin VARCHAR(10) DEFAULT '',
  FecIni DATE,
  FecFin DATE,
  ImpIni REAL NOT NULL DEFAULT 0,
  ImpFin REAL NOT NULL DEFAULT 0,
  Tipo INTEGER NOT NULL DEFAULT 1,
  Diario INTEGER NOT NULL DEFAULT 1,
  Descrip VARCHAR(10) DEFAULT '',
  Color INTEGER NOT NULL DEFAULT 1,
  Etiquetas VARCHAR(250) DEFAULT ''
);

-- Tax-return models ----------------------------------------------------------------

CREATE TABLE Modelos (
  Modelo INTEGER NOT NULL,
  Version REAL NOT NULL DEFAULT 0,
  Nombre VARCHAR(60) DEFAULT '',
  OrigenDatos INTEGER NOT NULL DEFAULT 1,
  PreCalc TEXT DEFAULT '',
  PostCalc TEXT DEFAULT '',
  Exportable BOOLEAN NOT NULL DEFAULT 0,
  Inactivo BOOLEAN NOT NULL DEFAULT 0,
  PRIMARY KEY (Modelo, Version)
);

-- The model engine reads the sixth and seventh columns by position: keep the
-- column order exactly as it stands.
CREATE TABLE ModelosCampos (
  Modelo INTEGER NOT NULL,
  Version REAL NOT NULL DEFAULT 0,
  Pagina INTEGER NOT NULL DEFAULT 0,
  Orden INTEGER NOT NULL DEFAULT 0,
  Nombre VARCHAR(100) DEFAULT '',
  Casilla INTEGER NOT NULL DEFAULT 0,
  Tipo INTEGER NOT NULL DEFAULT 1,
  Visible BOOLEAN NOT NULL DEFAULT 1,
  Editable BOOLEAN NOT NULL DEFAULT 0,
  Obligatorio BOOLEAN NOT NULL DEFAULT 0,
  ImpOffset INTEGER NOT NULL DEFAULT 0,
  ImpLong INTEGER NOT NULL DEFAULT 0,
  ValorFijo VARCHAR(250) DEFAULT '',
  ValoresPosibles TEXT DEFAULT '',
  Calculo TEXT DEFAULT '',
  CalcOrden INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE ModelosHistorico (
  Modelo INTEGER NOT NULL,
  Ejercicio INTEGER NOT NULL,
  Periodo VARCHAR(2) NOT NULL,
  Casilla INTEGER NOT NULL,
  Tipo INTEGER NOT NULL DEFAULT 1,
  Valor VARCHAR(250) DEFAULT ''
);

-- Company configuration --------------------------------------------------------------

-- Exactly one row per company file, none in General.db. New companies get
-- their row with the column defaults below (the fiscal year defaults to the
-- current one, the accounts and VAT types to rows of the default data).
CREATE TABLE Config (
  Nombre VARCHAR(50) DEFAULT '',
  Nif VARCHAR(20) DEFAULT '',
  Domicilio VARCHAR(40) DEFAULT '',
  Poblacion VARCHAR(40) DEFAULT '',
  Provincia VARCHAR(20) DEFAULT '',
  CPostal VARCHAR(5) DEFAULT '',
  TfFijo VARCHAR(10) DEFAULT '',
  TfMovil VARCHAR(10) DEFAULT '',
  Email VARCHAR(40) DEFAULT '',
  Contacto VARCHAR(40) DEFAULT '',
  Periodo INTEGER NOT NULL DEFAULT (CAST(strftime('%Y', 'now') AS INTEGER)),
  FecRangoIni DATE,
  FecRangoFin DATE,
  BancoIban VARCHAR(4) DEFAULT '',
  BancoCod VARCHAR(4) DEFAULT '',
  BancoSuc VARCHAR(4) DEFAULT '',
  BancoDC VARCHAR(2) DEFAULT '',
  BancoCuenta VARCHAR(10) DEFAULT '',
  HpRegDevIva BOOLEAN NOT NULL DEFAULT 0,
  CriterioCaja BOOLEAN NOT NULL DEFAULT 0,
  HPActDescrip VARCHAR(40) DEFAULT '',
  HPActClave VARCHAR(20) DEFAULT '',
  HPActEpigrafe VARCHAR(20) DEFAULT '',
  RFNif VARCHAR(20) DEFAULT '',
  RFNombre VARCHAR(20) DEFAULT '',
  RFDirViaTipo VARCHAR(20) DEFAULT '',
  RFDirViaNom VARCHAR(20) DEFAULT '',
  RFDirViaNum VARCHAR(20) DEFAULT '',
  RFDirViaEsc VARCHAR(20) DEFAULT '',
  RFDirViaPiso VARCHAR(20) DEFAULT '',
  RFDirViaPta VARCHAR(20) DEFAULT '',
  RFTelefono VARCHAR(20) DEFAULT '',
  RFMunicipio VARCHAR(20) DEFAULT '',
  RFProvincia VARCHAR(20) DEFAULT '',
  RFCodPostal VARCHAR(20) DEFAULT '',
  RJNif1 VARCHAR(20) DEFAULT '',
  RJNombre1 VARCHAR(20) DEFAULT '',
  RJFecPoder1 DATE,
  RFNotaria1 VARCHAR(20) DEFAULT '',
  RJNif2 VARCHAR(20) DEFAULT '',
  RJNombre2 VARCHAR(20) DEFAULT '',
  RJNotaria2 VARCHAR(20) DEFAULT '',
  RJFecPoder2 DATE,
  DiarioFacEmi VARCHAR(1) DEFAULT '1',
  DiarioFacRec VARCHAR(1) DEFAULT '1',
  TipIvaEmi INTEGER NOT NULL DEFAULT 1,
  TipIvaRec INTEGER NOT NULL DEFAULT 6,
  TipBalSit INTEGER NOT NULL DEFAULT 3,
  TipPyG INTEGER NOT NULL DEFAULT 3,
  CtaRetenRec VARCHAR(10) DEFAULT '4751000000',
  CtaRetenEmi VARCHAR(10) DEFAULT '4730000000',
  CtaPyG VARCHAR(10) DEFAULT '1290000000',
  CtaCobPag VARCHAR(10) DEFAULT '5720000000',
  CtaDirecto VARCHAR(10) DEFAULT '5720000000',
  CtaGtosCobPag VARCHAR(10) DEFAULT '6260000000',
  CtaIngExtDevEfe VARCHAR(10) DEFAULT '7620000000',
  CtaIntDtoEfe VARCHAR(10) DEFAULT '6653000000',
  CtaSerBcoSim VARCHAR(10) DEFAULT '6260000000',
  CtaDeuEfeDes VARCHAR(10) DEFAULT '5208000000',
  DiarioEfeComCob VARCHAR(1) DEFAULT '1',
  DiarioEfeComPag VARCHAR(1) DEFAULT '1',
  TipIvaBco INTEGER NOT NULL DEFAULT 10,
  CarteraConDetalle BOOLEAN NOT NULL DEFAULT 0,
  RegistroCodigo VARCHAR(5) DEFAULT '',
  RegistroSolicitante INTEGER NOT NULL DEFAULT 1,
  RegistroTomo VARCHAR(6) DEFAULT '',
  RegistroLibro VARCHAR(6) DEFAULT '',
  RegistroSeccion VARCHAR(6) DEFAULT '',
  RegistroFolio VARCHAR(6) DEFAULT '',
  RegistroHoja VARCHAR(6) DEFAULT '',
  RegistroTipo VARCHAR(32) DEFAULT '',
  RegistroOtros VARCHAR(6) DEFAULT '',
  FechaReg DATE,
  FTPServer VARCHAR(100) DEFAULT '',
  FTPUser VARCHAR(40) DEFAULT '',
  FTPPassword VARCHAR(100) DEFAULT '',
  FTPFolder VARCHAR(100) DEFAULT '',
  WEBRoot VARCHAR(100) DEFAULT '',
  SegFolder VARCHAR(250) DEFAULT '',
  AsientoID INTEGER NOT NULL DEFAULT 0,
  AsientoIDNeg INTEGER NOT NULL DEFAULT 0,
  Version INTEGER NOT NULL DEFAULT 19
);
