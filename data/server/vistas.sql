-- The session's company tables: one view per company table, of the same
-- name and columns as the table of a company file, showing the rows of the
-- session's company (EmpresaActiva). Rows written through them go to that
-- company (rutinas.sql); nothing else of the program needs to know.

SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,ANSI_QUOTES,PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES';

CREATE VIEW Apuntes AS
SELECT ID, Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, Retencion, Punteo, Etiquetas,
       Username, FPagoID, FecVencim, FecPago, CriterioCaja, TerceroID, Color, EstadoID, Nota, RemesaID,
       Retenido, PunteoAsiento
FROM emp_Apuntes WHERE Empresa = EmpresaActiva();

CREATE VIEW Cierres AS
SELECT Periodo, AsientoCierre, AsientoApertura, Huella
FROM emp_Cierres WHERE Empresa = EmpresaActiva();

CREATE VIEW ApuntesEtiquetas AS
SELECT Asiento, Etiqueta
FROM emp_ApuntesEtiquetas WHERE Empresa = EmpresaActiva();

CREATE VIEW Etiquetas AS
SELECT Nombre
FROM emp_Etiquetas WHERE Empresa = EmpresaActiva();

CREATE VIEW Notas AS
SELECT AsientoID, Nota, Url1, Url2, Url3
FROM emp_Notas WHERE Empresa = EmpresaActiva();

CREATE VIEW Saldos AS
SELECT Cuenta, Periodo, Mes, Diario, Debe, Haber
FROM emp_Saldos WHERE Empresa = EmpresaActiva();

CREATE VIEW Cuentas AS
SELECT Codigo, Nombre, Tipo
FROM emp_Cuentas WHERE Empresa = EmpresaActiva();

CREATE VIEW CtasAgrup AS
SELECT Codigo, Nombre, Tipo
FROM emp_CtasAgrup WHERE Empresa = EmpresaActiva();

CREATE VIEW Diarios AS
SELECT Codigo, Nombre, Sistema
FROM emp_Diarios WHERE Empresa = EmpresaActiva();

CREATE VIEW Conceptos AS
SELECT Codigo, Nombre
FROM emp_Conceptos WHERE Empresa = EmpresaActiva();

CREATE VIEW Usuarios AS
SELECT Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion
FROM emp_Usuarios WHERE Empresa = EmpresaActiva();

CREATE VIEW Terceros AS
SELECT Codigo, Nombre, CifTipo, Cif, CifPais, PersonaFisica, Irpf, Iva, Recargo, Cliente, Proveedor,
       Trabajador, Socio, CuentaCliente, CuentaProveedor, CuentaTrabajador, CuentaSocio, CuentaContra,
       CuentaDirecto, IvaDefecto, FPagoID, CriterioCaja, GrupoEmpresa, ClaveIrpf, SubClaveIrpf,
       PorcentIrpf, Direccion, Poblacion, Provincia, CodPostal, Pais, Email, Contacto, Telefono, Fax,
       BcoIban, BcoCod, BcoSuc, BcoDC, BcoCta, BcoPza, Swift
FROM emp_Terceros WHERE Empresa = EmpresaActiva();

CREATE VIEW TiposIva AS
SELECT Codigo, Tipo, Clave, ClaveHacienda, Nombre, Iva, CuentaIva, Recargo, CuentaRec, Deducible, AutoRep,
       CuentaIvaAuto, IncluirEn347, IncluirEn340, StandBy, EsIgic, OnLine
FROM emp_TiposIva WHERE Empresa = EmpresaActiva();

CREATE VIEW FormasDePago AS
SELECT FPagoID, ClaveHacienda, Nombre, TipoEfectoID, Vencimientos, Desplazamiento, Intervalo, Entrada,
       DespMax, DiaPago1, DiaPago2, DiaPago3, EfectoComercial, EfectoGirado
FROM emp_FormasDePago WHERE Empresa = EmpresaActiva();

CREATE VIEW Facturas AS
SELECT Asiento, Tipo, Fecha, FechaOP, NumDoc, AbonaDoc, Sujeto, CtaSujeto, Concepto, CodIva1, Base1, Iva1,
       Rec1, CodIva2, Base2, Iva2, Rec2, CodIva3, Base3, Iva3, Rec3, TrasCta1, TrasCta2, TrasCta3,
       TrasImp1, TrasImp2, TrasImp3, FPagoID, Contado, Vto1, Vto2, Vto3, Pago1, Pago2, Pago3, PagoDirect,
       CtaDirect, TiqIni, TiqFin, ClaveOp, CriterioCaja, Etiquetas, RowId
FROM emp_Facturas WHERE Empresa = EmpresaActiva();

CREATE VIEW CriterioCaja AS
SELECT CriterioCajaID, AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, FPagoID,
       CuentaBancaria, ChequeBancario, RecPago
FROM emp_CriterioCaja WHERE Empresa = EmpresaActiva();

CREATE VIEW Retenciones AS
SELECT Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf
FROM emp_Retenciones WHERE Empresa = EmpresaActiva();

CREATE VIEW Efectos AS
SELECT EfectoID, ApunteID, Asiento, Tipo, NewEstadoID, OldEstadoID, FechaOp, AsientoGen
FROM emp_Efectos WHERE Empresa = EmpresaActiva();

CREATE VIEW Remesas AS
SELECT RemesaID, Operacion, Fecha, BancoID, FecEnviada, AsiEnviada, FecCobrada, AsiCobrada, FecVencida,
       AsiVencida, Observ
FROM emp_Remesas WHERE Empresa = EmpresaActiva();

CREATE VIEW Bancos AS
SELECT Codigo, Nombre, Plaza, Swift, SufRem, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta, Tercero
FROM emp_Bancos WHERE Empresa = EmpresaActiva();

CREATE VIEW BancosAuto AS
SELECT Alias, Nombre, Tipo, Prioridad, CptoComun, CptoPropio, Entidad, Oficina, Cuenta, Operacion,
       ImporteOp, Importe, DocumentoOp, Documento, Referencia1Op, Referencia1, Referencia2Op, Referencia2,
       Comentario1Op, Comentario1, Comentario2Op, Comentario2, ContraDebe, ContraHaber, DescripDebe,
       DescripHaber, Script
FROM emp_BancosAuto WHERE Empresa = EmpresaActiva();

CREATE VIEW Activos AS
SELECT Id, Nombre, FechaCompra, ValorCompra, ValorResidual, Tipo, Metodo, Anios, HorasDia, FechaBaja,
       ValorBaja, MotivoBaja, Observ
FROM emp_Activos WHERE Empresa = EmpresaActiva();

CREATE VIEW ActivosApuntes AS
SELECT Id, Activo, Periodo, Importe, Dias, Asiento
FROM emp_ActivosApuntes WHERE Empresa = EmpresaActiva();

CREATE VIEW ActivosTipo AS
SELECT ActivoID, Nombre, Familia, CoefMax, PerMax, CuentaDot, CuentaAcum
FROM emp_ActivosTipo WHERE Empresa = EmpresaActiva();

CREATE VIEW BalanceNormal AS
SELECT Codigo, Id, Calculo, RtdoEjer, Descrip, Cuentas, Nota, CodOficial
FROM emp_BalanceNormal WHERE Empresa = EmpresaActiva();

CREATE VIEW BalanceAbreviado AS
SELECT Codigo, Id, Calculo, RtdoEjer, Descrip, Cuentas, Nota, CodOficial
FROM emp_BalanceAbreviado WHERE Empresa = EmpresaActiva();

CREATE VIEW BalancePyme AS
SELECT Codigo, Id, Calculo, RtdoEjer, Descrip, Cuentas, Nota, CodOficial
FROM emp_BalancePyme WHERE Empresa = EmpresaActiva();

CREATE VIEW PygNormal AS
SELECT Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial
FROM emp_PygNormal WHERE Empresa = EmpresaActiva();

CREATE VIEW PygAbreviado AS
SELECT Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial
FROM emp_PygAbreviado WHERE Empresa = EmpresaActiva();

CREATE VIEW PygPyme AS
SELECT Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial
FROM emp_PygPyme WHERE Empresa = EmpresaActiva();

CREATE VIEW ConsultasAnaliticas AS
SELECT Nombre, CtaIni, CtaFin, FecIni, FecFin, ImpIni, ImpFin, Tipo, Diario, Descrip, Color, Etiquetas
FROM emp_ConsultasAnaliticas WHERE Empresa = EmpresaActiva();

CREATE VIEW Modelos AS
SELECT Modelo, Version, Nombre, OrigenDatos, PreCalc, PostCalc, Exportable, Inactivo
FROM emp_Modelos WHERE Empresa = EmpresaActiva();

CREATE VIEW ModelosCampos AS
SELECT Modelo, Version, Pagina, Orden, Nombre, Casilla, Tipo, Visible, Editable, Obligatorio, ImpOffset,
       ImpLong, ValorFijo, ValoresPosibles, Calculo, CalcOrden
FROM emp_ModelosCampos WHERE Empresa = EmpresaActiva();

CREATE VIEW ModelosHistorico AS
SELECT Modelo, Ejercicio, Periodo, Casilla, Tipo, Valor
FROM emp_ModelosHistorico WHERE Empresa = EmpresaActiva();

CREATE VIEW Config AS
SELECT Nombre, Nif, Domicilio, Poblacion, Provincia, CPostal, TfFijo, TfMovil, Email, Contacto, Periodo,
       FecRangoIni, FecRangoFin, BancoIban, BancoCod, BancoSuc, BancoDC, BancoCuenta, HpRegDevIva,
       CriterioCaja, HPActDescrip, HPActClave, HPActEpigrafe, RFNif, RFNombre, RFDirViaTipo, RFDirViaNom,
       RFDirViaNum, RFDirViaEsc, RFDirViaPiso, RFDirViaPta, RFTelefono, RFMunicipio, RFProvincia,
       RFCodPostal, RJNif1, RJNombre1, RJFecPoder1, RFNotaria1, RJNif2, RJNombre2, RJNotaria2, RJFecPoder2,
       DiarioFacEmi, DiarioFacRec, TipIvaEmi, TipIvaRec, TipBalSit, TipPyG, CtaRetenRec, CtaRetenEmi,
       CtaPyG, CtaCobPag, CtaDirecto, CtaGtosCobPag, CtaIngExtDevEfe, CtaIntDtoEfe, CtaSerBcoSim,
       CtaDeuEfeDes, DiarioEfeComCob, DiarioEfeComPag, TipIvaBco, CarteraConDetalle, RegistroCodigo,
       RegistroSolicitante, RegistroTomo, RegistroLibro, RegistroSeccion, RegistroFolio, RegistroHoja,
       RegistroTipo, RegistroOtros, FechaReg, FTPServer, FTPUser, FTPPassword, FTPFolder, WEBRoot,
       SegFolder, AsientoID, AsientoIDNeg, Version, Empresa AS RowId
FROM emp_Config WHERE Empresa = EmpresaActiva();

-- Current debit and credit totals of each account: those of the company's
-- open fiscal year (Periodo of Config), as on a company file.
CREATE VIEW Saldos_Act AS
SELECT Cuenta, ROUND(SUM(Debe), 2) AS Debe, ROUND(SUM(Haber), 2) AS Haber
FROM Saldos
WHERE Periodo = (SELECT Periodo FROM Config LIMIT 1)
GROUP BY Cuenta;

-- Every account of the chart with its name and current totals (0 without lines).
CREATE VIEW Cuentas_Saldos_Act AS
SELECT c.Codigo AS Cuenta, c.Nombre AS Nombre,
       IFNULL(s.Debe, 0) AS Debe, IFNULL(s.Haber, 0) AS Haber
FROM Cuentas c LEFT JOIN Saldos_Act s ON s.Cuenta = c.Codigo;
