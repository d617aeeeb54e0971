-- Server database of the server variant: every company in one database.
--
-- Each company table of the company files is a table "emp_" + its name here,
-- with the column Empresa (the company code) leading its key; the session's
-- view of the same name (vistas.sql) shows the open company's rows without
-- that column, so the program's statements run here as they run on a company
-- file. Company 0 holds the defaults for new companies (and in Usuarios, the
-- super users); company -1 is the one being received. The catalogues the
-- program uses by number (states, kinds, tax keys) are shared tables.
--
-- Types: INT for integers, DECIMAL(15,2) for amounts and rates (exact to the
-- cent), TINYINT(1) for logical values, DATE for dates, DATETIME for the last
-- selection of a company, MEDIUMTEXT for long texts. Text is latin1, which
-- the server takes for Windows-1252, compared byte for byte without padding.
--
-- Installed in the order of ../servidor.txt, by the program's installer or
-- with the command-line client and --default-character-set=utf8mb4 (the
-- sources are UTF-8), on one session; each file sets the SQL modes it is written in.

SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,ANSI_QUOTES,PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES';

CREATE TABLE emp_Apuntes (
  Empresa INT NOT NULL,
  ID INT NOT NULL AUTO_INCREMENT,
  Asiento INT NOT NULL DEFAULT 0,
  Diario VARCHAR(1) NOT NULL DEFAULT '1',
  Fecha DATE,
  Cuenta VARCHAR(10) NOT NULL DEFAULT '',
  Concepto VARCHAR(60) DEFAULT '',
  Tipo VARCHAR(1) NOT NULL DEFAULT 'D',
  Importe DECIMAL(15,2) NOT NULL DEFAULT 0,
  Iva TINYINT(1) NOT NULL DEFAULT 0,
  Retencion TINYINT(1) NOT NULL DEFAULT 0,
  Punteo TINYINT(1) NOT NULL DEFAULT 0,
  Etiquetas INT NOT NULL DEFAULT 0,
  Username VARCHAR(60) DEFAULT '',
  FPagoID INT,
  FecVencim DATE,
  FecPago DATE,
  CriterioCaja TINYINT(1) NOT NULL DEFAULT 0,
  TerceroID INT,
  Color INT,
  EstadoID INT NOT NULL DEFAULT 0,
  Nota TINYINT(1) NOT NULL DEFAULT 0,
  RemesaID INT,
  Retenido TINYINT(1) NOT NULL DEFAULT 0,
  PunteoAsiento INT,
  PRIMARY KEY (Empresa, ID),
  KEY emp_Apuntes_ID (ID),
  KEY emp_Apuntes_Cuenta (Empresa, Cuenta, Fecha),
  KEY emp_Apuntes_Extracto (Empresa, Cuenta, Fecha, Asiento, ID, Diario, Concepto, Tipo, Importe, Punteo, FecVencim,
    FecPago, Color, Etiquetas, Iva, Nota),
  KEY emp_Apuntes_Asiento (Empresa, Asiento),
  KEY emp_Apuntes_Diario (Empresa, Diario, Fecha),
  KEY emp_Apuntes_Usuario (Empresa, Username, Asiento),
  KEY emp_Apuntes_PunteoAsiento (Empresa, PunteoAsiento)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Cierres (
  Empresa INT NOT NULL,
  Periodo INT NOT NULL,
  AsientoCierre INT NOT NULL DEFAULT 0,
  AsientoApertura INT NOT NULL DEFAULT 0,
  Huella MEDIUMTEXT,
  PRIMARY KEY (Empresa, Periodo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_ApuntesEtiquetas (
  Empresa INT NOT NULL,
  Asiento INT NOT NULL,
  Etiqueta VARCHAR(10) NOT NULL,
  PRIMARY KEY (Empresa, Asiento, Etiqueta),
  KEY emp_ApuntesEtiquetas_Etiqueta (Empresa, Etiqueta)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Etiquetas (
  Empresa INT NOT NULL,
  Nombre VARCHAR(10) NOT NULL,
  PRIMARY KEY (Empresa, Nombre)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Notas (
  Empresa INT NOT NULL,
  AsientoID INT NOT NULL,
  Nota MEDIUMTEXT,
  Url1 MEDIUMTEXT,
  Url2 MEDIUMTEXT,
  Url3 MEDIUMTEXT,
  PRIMARY KEY (Empresa, AsientoID)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Saldos (
  Empresa INT NOT NULL,
  Cuenta VARCHAR(10) NOT NULL,
  Periodo INT NOT NULL,
  Mes INT NOT NULL,
  Diario VARCHAR(1) NOT NULL,
  Debe DECIMAL(15,2) NOT NULL DEFAULT 0,
  Haber DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (Empresa, Cuenta, Periodo, Mes, Diario)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Cuentas (
  Empresa INT NOT NULL,
  Codigo VARCHAR(10) NOT NULL,
  Nombre VARCHAR(60) DEFAULT '',
  Tipo VARCHAR(1) DEFAULT '',
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_CtasAgrup (
  Empresa INT NOT NULL,
  Codigo VARCHAR(6) NOT NULL,
  Nombre VARCHAR(60) DEFAULT '',
  Tipo VARCHAR(1) DEFAULT '',
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Diarios (
  Empresa INT NOT NULL,
  Codigo VARCHAR(1) NOT NULL,
  Nombre VARCHAR(20) DEFAULT '',
  Sistema TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Conceptos (
  Empresa INT NOT NULL,
  Codigo VARCHAR(2) NOT NULL,
  Nombre VARCHAR(20) DEFAULT '',
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE ConceptosBancarios (
  Codigo VARCHAR(2) NOT NULL,
  Nombre VARCHAR(60) DEFAULT '',
  PRIMARY KEY (Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Usuarios (
  Empresa INT NOT NULL,
  Codigo VARCHAR(10) NOT NULL,
  Nombre VARCHAR(20) DEFAULT '',
  Clave VARCHAR(32) DEFAULT '',
  EsAdmin TINYINT(1) NOT NULL DEFAULT 0,
  SoloLectura TINYINT(1) NOT NULL DEFAULT 0,
  Exportacion TINYINT(1) NOT NULL DEFAULT 0,
  CheckIntegrity BIGINT,
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Terceros (
  Empresa INT NOT NULL,
  Codigo INT NOT NULL,
  Nombre VARCHAR(40) DEFAULT '',
  CifTipo INT NOT NULL DEFAULT 1,
  Cif VARCHAR(20) DEFAULT '',
  CifPais VARCHAR(2) DEFAULT 'ES',
  PersonaFisica TINYINT(1) NOT NULL DEFAULT 0,
  Irpf TINYINT(1) NOT NULL DEFAULT 0,
  Iva TINYINT(1) NOT NULL DEFAULT 1,
  Recargo TINYINT(1) NOT NULL DEFAULT 0,
  Cliente TINYINT(1) NOT NULL DEFAULT 0,
  Proveedor TINYINT(1) NOT NULL DEFAULT 0,
  Trabajador TINYINT(1) NOT NULL DEFAULT 0,
  Socio TINYINT(1) NOT NULL DEFAULT 0,
  CuentaCliente VARCHAR(10) DEFAULT '',
  CuentaProveedor VARCHAR(10) DEFAULT '',
  CuentaTrabajador VARCHAR(10) DEFAULT '',
  CuentaSocio VARCHAR(10) DEFAULT '',
  CuentaContra VARCHAR(10) DEFAULT '',
  CuentaDirecto VARCHAR(10) DEFAULT '',
  IvaDefecto INT NOT NULL DEFAULT 0,
  FPagoID INT NOT NULL DEFAULT 0,
  CriterioCaja TINYINT(1) NOT NULL DEFAULT 0,
  GrupoEmpresa TINYINT(1) NOT NULL DEFAULT 0,
  ClaveIrpf VARCHAR(1) DEFAULT '',
  SubClaveIrpf VARCHAR(2) DEFAULT '',
  PorcentIrpf DECIMAL(15,2) NOT NULL DEFAULT 0,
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
  Swift VARCHAR(11) DEFAULT '',
  PRIMARY KEY (Empresa, Codigo),
  KEY emp_Terceros_Cif (Empresa, Cif)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_TiposIva (
  Empresa INT NOT NULL,
  Codigo INT NOT NULL,
  Tipo INT NOT NULL DEFAULT 1,
  Clave INT NOT NULL DEFAULT 0,
  ClaveHacienda INT NOT NULL DEFAULT 0,
  Nombre VARCHAR(40) DEFAULT '',
  Iva DECIMAL(15,2) NOT NULL DEFAULT 0,
  CuentaIva VARCHAR(10) DEFAULT '',
  Recargo DECIMAL(15,2) NOT NULL DEFAULT 0,
  CuentaRec VARCHAR(10) DEFAULT '',
  Deducible TINYINT(1) NOT NULL DEFAULT 1,
  AutoRep TINYINT(1) NOT NULL DEFAULT 0,
  CuentaIvaAuto VARCHAR(10) DEFAULT '',
  IncluirEn347 TINYINT(1) NOT NULL DEFAULT 1,
  IncluirEn340 TINYINT(1) NOT NULL DEFAULT 1,
  StandBy TINYINT(1) NOT NULL DEFAULT 0,
  EsIgic TINYINT(1) NOT NULL DEFAULT 0,
  OnLine MEDIUMTEXT DEFAULT '',
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE IvaClavesHacienda (
  Tipo VARCHAR(1) NOT NULL,
  Clave INT NOT NULL,
  Nombre VARCHAR(100) DEFAULT '',
  PRIMARY KEY (Tipo, Clave)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_FormasDePago (
  Empresa INT NOT NULL,
  FPagoID INT NOT NULL,
  ClaveHacienda VARCHAR(1) DEFAULT '',
  Nombre VARCHAR(20) DEFAULT '',
  TipoEfectoID INT NOT NULL DEFAULT 1,
  Vencimientos INT NOT NULL DEFAULT 0,
  Desplazamiento INT NOT NULL DEFAULT 0,
  Intervalo INT NOT NULL DEFAULT 0,
  Entrada INT NOT NULL DEFAULT 0,
  DespMax INT NOT NULL DEFAULT 0,
  DiaPago1 INT NOT NULL DEFAULT 0,
  DiaPago2 INT NOT NULL DEFAULT 0,
  DiaPago3 INT NOT NULL DEFAULT 0,
  EfectoComercial TINYINT(1) NOT NULL DEFAULT 0,
  EfectoGirado TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (Empresa, FPagoID)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Facturas (
  Empresa INT NOT NULL,
  Asiento INT NOT NULL,
  Tipo VARCHAR(1) NOT NULL DEFAULT 'R',
  Fecha DATE,
  FechaOP DATE,
  NumDoc VARCHAR(15) DEFAULT '',
  AbonaDoc VARCHAR(15) DEFAULT '',
  Sujeto INT NOT NULL DEFAULT 0,
  CtaSujeto VARCHAR(10) DEFAULT '',
  Concepto VARCHAR(60) DEFAULT '',
  CodIva1 INT NOT NULL DEFAULT 0,
  Base1 DECIMAL(15,2) NOT NULL DEFAULT 0,
  Iva1 DECIMAL(15,2) NOT NULL DEFAULT 0,
  Rec1 DECIMAL(15,2) NOT NULL DEFAULT 0,
  CodIva2 INT NOT NULL DEFAULT 0,
  Base2 DECIMAL(15,2) NOT NULL DEFAULT 0,
  Iva2 DECIMAL(15,2) NOT NULL DEFAULT 0,
  Rec2 DECIMAL(15,2) NOT NULL DEFAULT 0,
  CodIva3 INT NOT NULL DEFAULT 0,
  Base3 DECIMAL(15,2) NOT NULL DEFAULT 0,
  Iva3 DECIMAL(15,2) NOT NULL DEFAULT 0,
  Rec3 DECIMAL(15,2) NOT NULL DEFAULT 0,
  TrasCta1 VARCHAR(10) DEFAULT '',
  TrasCta2 VARCHAR(10) DEFAULT '',
  TrasCta3 VARCHAR(10) DEFAULT '',
  TrasImp1 DECIMAL(15,2) NOT NULL DEFAULT 0,
  TrasImp2 DECIMAL(15,2) NOT NULL DEFAULT 0,
  TrasImp3 DECIMAL(15,2) NOT NULL DEFAULT 0,
  FPagoID INT NOT NULL DEFAULT 0,
  Contado DECIMAL(15,2) NOT NULL DEFAULT 0,
  Vto1 DATE,
  Vto2 DATE,
  Vto3 DATE,
  Pago1 DECIMAL(15,2) NOT NULL DEFAULT 0,
  Pago2 DECIMAL(15,2) NOT NULL DEFAULT 0,
  Pago3 DECIMAL(15,2) NOT NULL DEFAULT 0,
  PagoDirect TINYINT(1) NOT NULL DEFAULT 0,
  CtaDirect VARCHAR(10) DEFAULT '',
  TiqIni INT,
  TiqFin INT,
  ClaveOp VARCHAR(1),
  CriterioCaja TINYINT(1) NOT NULL DEFAULT 0,
  Etiquetas INT NOT NULL DEFAULT 0,
  RowId INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Empresa, Asiento),
  KEY emp_Facturas_RowId (RowId),
  KEY emp_Facturas_Fecha (Empresa, Tipo, Fecha),
  KEY emp_Facturas_Sujeto (Empresa, Sujeto, NumDoc)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_CriterioCaja (
  Empresa INT NOT NULL,
  CriterioCajaID INT NOT NULL AUTO_INCREMENT,
  AsientoFac INT NOT NULL DEFAULT 0,
  AsientoPag INT NOT NULL DEFAULT 0,
  FecPago DATE,
  BasePago DECIMAL(15,2) NOT NULL DEFAULT 0,
  IvaPago DECIMAL(15,2) NOT NULL DEFAULT 0,
  CodIvaID INT NOT NULL DEFAULT 0,
  FPagoID INT NOT NULL DEFAULT 0,
  CuentaBancaria VARCHAR(28) DEFAULT '',
  ChequeBancario VARCHAR(28) DEFAULT '',
  RecPago DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (Empresa, CriterioCajaID),
  KEY emp_CriterioCaja_CriterioCajaID (CriterioCajaID),
  KEY emp_CriterioCaja_Factura (Empresa, AsientoFac),
  KEY emp_CriterioCaja_Pago (Empresa, AsientoPag)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Retenciones (
  Empresa INT NOT NULL,
  Asiento INT NOT NULL,
  Tipo INT NOT NULL DEFAULT 1,
  Fecha DATE,
  Sujeto INT NOT NULL DEFAULT 0,
  BaseIrpf DECIMAL(15,2) NOT NULL DEFAULT 0,
  PorIrpf DECIMAL(15,2) NOT NULL DEFAULT 0,
  CuotaIrpf DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (Empresa, Asiento)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Efectos (
  Empresa INT NOT NULL,
  EfectoID INT NOT NULL AUTO_INCREMENT,
  ApunteID INT NOT NULL DEFAULT 0,
  Asiento INT NOT NULL DEFAULT 0,
  Tipo INT NOT NULL DEFAULT 1,
  NewEstadoID INT NOT NULL DEFAULT 0,
  OldEstadoID INT NOT NULL DEFAULT 0,
  FechaOp DATE,
  AsientoGen INT,
  PRIMARY KEY (Empresa, EfectoID),
  KEY emp_Efectos_EfectoID (EfectoID),
  KEY emp_Efectos_Apunte (Empresa, ApunteID, EfectoID),
  KEY emp_Efectos_AsientoGen (Empresa, AsientoGen),
  KEY emp_Efectos_Asiento (Empresa, Asiento)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE EstadoEfectos (
  EstadoEfectoID INT NOT NULL,
  Nombre VARCHAR(30) DEFAULT '',
  PRIMARY KEY (EstadoEfectoID)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE TipoEfectos (
  TipoEfectoID INT NOT NULL,
  Nombre VARCHAR(30) DEFAULT '',
  PRIMARY KEY (TipoEfectoID)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE TipoRemesas (
  TipoRemesaID INT NOT NULL,
  Nombre VARCHAR(40) DEFAULT '',
  PRIMARY KEY (TipoRemesaID)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Remesas (
  Empresa INT NOT NULL,
  RemesaID INT NOT NULL AUTO_INCREMENT,
  Operacion INT NOT NULL DEFAULT 1,
  Fecha DATE,
  BancoID INT NOT NULL DEFAULT 0,
  FecEnviada DATE,
  AsiEnviada INT,
  FecCobrada DATE,
  AsiCobrada INT,
  FecVencida DATE,
  AsiVencida INT,
  Observ MEDIUMTEXT,
  PRIMARY KEY (Empresa, RemesaID),
  KEY emp_Remesas_RemesaID (RemesaID),
  KEY emp_Remesas_AsiEnviada (Empresa, AsiEnviada),
  KEY emp_Remesas_AsiCobrada (Empresa, AsiCobrada),
  KEY emp_Remesas_AsiVencida (Empresa, AsiVencida)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Bancos (
  Empresa INT NOT NULL,
  Codigo INT NOT NULL,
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
  Tercero INT NOT NULL DEFAULT 0,
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_BancosAuto (
  Empresa INT NOT NULL,
  Alias VARCHAR(10) NOT NULL,
  Nombre VARCHAR(60) DEFAULT '',
  Tipo INT NOT NULL DEFAULT 1,
  Prioridad INT NOT NULL DEFAULT 1,
  CptoComun VARCHAR(2) DEFAULT '',
  CptoPropio VARCHAR(3) DEFAULT '',
  Entidad VARCHAR(4) DEFAULT '',
  Oficina VARCHAR(4) DEFAULT '',
  Cuenta VARCHAR(10) DEFAULT '',
  Operacion INT NOT NULL DEFAULT 1,
  ImporteOp INT NOT NULL DEFAULT 1,
  Importe DECIMAL(15,2) NOT NULL DEFAULT 0,
  DocumentoOp INT NOT NULL DEFAULT 1,
  Documento INT NOT NULL DEFAULT 0,
  Referencia1Op INT NOT NULL DEFAULT 1,
  Referencia1 INT NOT NULL DEFAULT 0,
  Referencia2Op INT NOT NULL DEFAULT 1,
  Referencia2 VARCHAR(12) DEFAULT '',
  Comentario1Op INT NOT NULL DEFAULT 1,
  Comentario1 VARCHAR(38) DEFAULT '',
  Comentario2Op INT NOT NULL DEFAULT 1,
  Comentario2 VARCHAR(38) DEFAULT '',
  ContraDebe VARCHAR(10) DEFAULT '',
  ContraHaber VARCHAR(10) DEFAULT '',
  DescripDebe VARCHAR(60) DEFAULT '',
  DescripHaber VARCHAR(60) DEFAULT '',
  Script MEDIUMTEXT DEFAULT '',
  PRIMARY KEY (Empresa, Alias)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Activos (
  Empresa INT NOT NULL,
  Id INT NOT NULL AUTO_INCREMENT,
  Nombre VARCHAR(40) DEFAULT '',
  FechaCompra DATE,
  ValorCompra DECIMAL(15,2) NOT NULL DEFAULT 0,
  ValorResidual DECIMAL(15,2) NOT NULL DEFAULT 0,
  Tipo INT NOT NULL DEFAULT 0,
  Metodo INT NOT NULL DEFAULT 1,
  Anios INT NOT NULL DEFAULT 0,
  HorasDia INT NOT NULL DEFAULT 8,
  FechaBaja DATE,
  ValorBaja DECIMAL(15,2) NOT NULL DEFAULT 0,
  MotivoBaja MEDIUMTEXT DEFAULT '',
  Observ MEDIUMTEXT DEFAULT '',
  PRIMARY KEY (Empresa, Id),
  KEY emp_Activos_Id (Id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_ActivosApuntes (
  Empresa INT NOT NULL,
  Id INT NOT NULL AUTO_INCREMENT,
  Activo INT NOT NULL DEFAULT 0,
  Periodo INT NOT NULL DEFAULT 0,
  Importe DECIMAL(15,2) NOT NULL DEFAULT 0,
  Dias INT NOT NULL DEFAULT 0,
  Asiento INT,
  PRIMARY KEY (Empresa, Id),
  KEY emp_ActivosApuntes_Id (Id),
  KEY emp_ActivosApuntes_Activo (Empresa, Activo, Periodo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_ActivosTipo (
  Empresa INT NOT NULL,
  ActivoID INT NOT NULL,
  Nombre VARCHAR(20) DEFAULT '',
  Familia INT NOT NULL DEFAULT 1,
  CoefMax DECIMAL(15,2) NOT NULL DEFAULT 0,
  PerMax INT NOT NULL DEFAULT 0,
  CuentaDot VARCHAR(10) DEFAULT '',
  CuentaAcum VARCHAR(10) DEFAULT '',
  PRIMARY KEY (Empresa, ActivoID)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE ActivosFamilia (
  Codigo INT NOT NULL,
  Nombre VARCHAR(40) DEFAULT '',
  PRIMARY KEY (Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_BalanceNormal (
  Empresa INT NOT NULL,
  Codigo INT NOT NULL,
  Id VARCHAR(10) DEFAULT '',
  Calculo INT NOT NULL DEFAULT 0,
  RtdoEjer TINYINT(1) NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT '',
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_BalanceAbreviado (
  Empresa INT NOT NULL,
  Codigo INT NOT NULL,
  Id VARCHAR(10) DEFAULT '',
  Calculo INT NOT NULL DEFAULT 0,
  RtdoEjer TINYINT(1) NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT '',
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_BalancePyme (
  Empresa INT NOT NULL,
  Codigo INT NOT NULL,
  Id VARCHAR(10) DEFAULT '',
  Calculo INT NOT NULL DEFAULT 0,
  RtdoEjer TINYINT(1) NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT '',
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_PygNormal (
  Empresa INT NOT NULL,
  Codigo INT NOT NULL,
  Id VARCHAR(10) DEFAULT '',
  Calculo INT NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT '',
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_PygAbreviado (
  Empresa INT NOT NULL,
  Codigo INT NOT NULL,
  Id VARCHAR(10) DEFAULT '',
  Calculo INT NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT '',
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_PygPyme (
  Empresa INT NOT NULL,
  Codigo INT NOT NULL,
  Id VARCHAR(10) DEFAULT '',
  Calculo INT NOT NULL DEFAULT 0,
  Descrip VARCHAR(100) DEFAULT '',
  Cuentas VARCHAR(250) DEFAULT '',
  Nota VARCHAR(10) DEFAULT '',
  CodOficial VARCHAR(10) DEFAULT '',
  PRIMARY KEY (Empresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_ConsultasAnaliticas (
  Empresa INT NOT NULL,
  Nombre VARCHAR(40) NOT NULL,
  CtaIni VARCHAR(10) DEFAULT '',
  CtaFin VARCHAR(10) DEFAULT '',
  FecIni DATE,
  FecFin DATE,
  ImpIni DECIMAL(15,2) NOT NULL DEFAULT 0,
  ImpFin DECIMAL(15,2) NOT NULL DEFAULT 0,
  Tipo INT NOT NULL DEFAULT 1,
  Diario INT NOT NULL DEFAULT 1,
  Descrip VARCHAR(10) DEFAULT '',
  Color INT NOT NULL DEFAULT 1,
  Etiquetas VARCHAR(250) DEFAULT '',
  PRIMARY KEY (Empresa, Nombre)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Modelos (
  Empresa INT NOT NULL,
  Modelo INT NOT NULL,
  Version DECIMAL(7,2) NOT NULL DEFAULT 0,
  Nombre VARCHAR(60) DEFAULT '',
  OrigenDatos INT NOT NULL DEFAULT 1,
  PreCalc MEDIUMTEXT DEFAULT '',
  PostCalc MEDIUMTEXT DEFAULT '',
  Exportable TINYINT(1) NOT NULL DEFAULT 0,
  Inactivo TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (Empresa, Modelo, Version)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_ModelosCampos (
  Empresa INT NOT NULL,
  Modelo INT NOT NULL,
  Version DECIMAL(7,2) NOT NULL DEFAULT 0,
  Pagina INT NOT NULL DEFAULT 0,
  Orden INT NOT NULL DEFAULT 0,
  Nombre VARCHAR(100) DEFAULT '',
  Casilla INT NOT NULL DEFAULT 0,
  Tipo INT NOT NULL DEFAULT 1,
  Visible TINYINT(1) NOT NULL DEFAULT 1,
  Editable TINYINT(1) NOT NULL DEFAULT 0,
  Obligatorio TINYINT(1) NOT NULL DEFAULT 0,
  ImpOffset INT NOT NULL DEFAULT 0,
  ImpLong INT NOT NULL DEFAULT 0,
  ValorFijo VARCHAR(250) DEFAULT '',
  ValoresPosibles MEDIUMTEXT DEFAULT '',
  Calculo MEDIUMTEXT DEFAULT '',
  CalcOrden INT NOT NULL DEFAULT 0,
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Empresa, Id),
  KEY emp_ModelosCampos_Id (Id),
  KEY emp_ModelosCampos_Modelo (Empresa, Modelo, Version, Pagina, Orden)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_ModelosHistorico (
  Empresa INT NOT NULL,
  Modelo INT NOT NULL,
  Ejercicio INT NOT NULL,
  Periodo VARCHAR(2) NOT NULL,
  Casilla INT NOT NULL,
  Tipo INT NOT NULL DEFAULT 1,
  Valor VARCHAR(250) DEFAULT '',
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Empresa, Id),
  KEY emp_ModelosHistorico_Id (Id),
  KEY emp_ModelosHistorico_Modelo (Empresa, Modelo, Ejercicio, Periodo, Casilla)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE emp_Config (
  Empresa INT NOT NULL,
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
  Periodo INT NOT NULL DEFAULT (YEAR(CURDATE())),
  FecRangoIni DATE,
  FecRangoFin DATE,
  BancoIban VARCHAR(4) DEFAULT '',
  BancoCod VARCHAR(4) DEFAULT '',
  BancoSuc VARCHAR(4) DEFAULT '',
  BancoDC VARCHAR(2) DEFAULT '',
  BancoCuenta VARCHAR(10) DEFAULT '',
  HpRegDevIva TINYINT(1) NOT NULL DEFAULT 0,
  CriterioCaja TINYINT(1) NOT NULL DEFAULT 0,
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
  TipIvaEmi INT NOT NULL DEFAULT 1,
  TipIvaRec INT NOT NULL DEFAULT 6,
  TipBalSit INT NOT NULL DEFAULT 3,
  TipPyG INT NOT NULL DEFAULT 3,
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
  TipIvaBco INT NOT NULL DEFAULT 10,
  CarteraConDetalle TINYINT(1) NOT NULL DEFAULT 0,
  RegistroCodigo VARCHAR(5) DEFAULT '',
  RegistroSolicitante INT NOT NULL DEFAULT 1,
  RegistroTomo VARCHAR(6) DEFAULT '',
  RegistroLibro VARCHAR(6) DEFAULT '',
  RegistroSeccion VARCHAR(6) DEFAULT '',
  RegistroFolio VARCHAR(6) DEFAULT '',
  RegistroHoja VARCHAR(6) DEFAULT '',
  RegistroTipo VARCHAR(32) DEFAULT '',
  RegistroOtros VARCHAR(6) DEFAULT '',
  FechaReg DATETIME,
  FTPServer VARCHAR(100) DEFAULT '',
  FTPUser VARCHAR(40) DEFAULT '',
  FTPPassword VARCHAR(100) DEFAULT '',
  FTPFolder VARCHAR(100) DEFAULT '',
  WEBRoot VARCHAR(100) DEFAULT '',
  SegFolder VARCHAR(250) DEFAULT '',
  AsientoID INT NOT NULL DEFAULT 0,
  AsientoIDNeg INT NOT NULL DEFAULT 0,
  Version INT NOT NULL DEFAULT 19,
  PRIMARY KEY (Empresa)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE FacturasClaveOperacion (
  Letra VARCHAR(1) NOT NULL,
  Descrip VARCHAR(250) DEFAULT '',
  PRIMARY KEY (Letra)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE PerceptorClave (
  Clave VARCHAR(1) NOT NULL,
  SubClave VARCHAR(2),
  Nombre VARCHAR(250) DEFAULT '',
  UNIQUE KEY PerceptorClave_Clave (Clave, SubClave)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;

CREATE TABLE Integridad (
  Tabla VARCHAR(40) NOT NULL,
  Campo VARCHAR(40) NOT NULL,
  ValidarCampo VARCHAR(250) DEFAULT '',
  ClaveForanea VARCHAR(80) DEFAULT '',
  ValidarClave VARCHAR(250) DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;
