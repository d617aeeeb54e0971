-- The rules of the books the server keeps itself, as a company file keeps
-- them (../reglas.sql): every writer of the company's rows meets them. A
-- trigger refuses with SIGNAL SQLSTATE '45000', MYSQL_ERRNO 30100 and a
-- sentence in Spanish naming what stands in the way, which the program shows
-- as it stands. The upgrade step that brings a rule creates or replaces it
-- on servers installed before it.

SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,ANSI_QUOTES,PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES';

DELIMITER //

-- Closed years, amortization rows --------------------------------------------
--
-- As in a company file (reglas.sql): a closed year is one before the
-- company's open one (Periodo of its configuration row, read as the write
-- happens) whose close stands (its Cierres row); its journal lines, invoices,
-- cash-basis payments, withholdings and bill operations stay as its close
-- left them, and a posted amortization row goes or changes only with its
-- entry. Whole companies moved by the company routines (@tallyra_sin_saldos
-- set) are not single writes and pass.

-- The open year of a company (NULL without its configuration row).
CREATE OR REPLACE FUNCTION ReglaPeriodo(pEmpresa INT) RETURNS INT READS SQL DATA
RETURN (SELECT Periodo FROM emp_Config WHERE Empresa = COALESCE(pEmpresa, EmpresaActiva()) LIMIT 1) //

-- The year of pFecha when it is a closed year of the company; NULL otherwise.
CREATE OR REPLACE FUNCTION ReglaCerrado(pEmpresa INT, pFecha DATE) RETURNS INT READS SQL DATA
BEGIN
  DECLARE e INT DEFAULT COALESCE(pEmpresa, EmpresaActiva());
  DECLARE p INT DEFAULT ReglaPeriodo(e);
  IF @tallyra_sin_saldos IS NOT NULL OR pFecha IS NULL OR p IS NULL OR YEAR(pFecha) >= p THEN RETURN NULL; END IF;
  IF EXISTS (SELECT 1 FROM emp_Cierres WHERE Empresa = e AND Periodo = YEAR(pFecha)) THEN RETURN YEAR(pFecha); END IF;
  RETURN NULL;
END //

-- Refuses a write in the closed year pAnio of a company open on pPeriodo:
-- the sentence names what, and what to undo first.
CREATE OR REPLACE PROCEDURE ReglaEjercicioCerrado(IN pAnio INT, IN pPeriodo INT, IN pQue VARCHAR(400))
BEGIN
  DECLARE m VARCHAR(512) DEFAULT CONCAT('El ejercicio ', pAnio, ' está cerrado (el activo es el ', pPeriodo, '): ',
    pQue, '. Para cambiar ese ejercicio anule antes su cierre',
    IF(pAnio < pPeriodo - 1, ' y los de los ejercicios que le siguen', ''), '.');
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
END //

CREATE OR REPLACE TRIGGER Regla_Apuntes_EjercicioCerrado_Alta BEFORE INSERT ON emp_Apuntes FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(NEW.Empresa, NEW.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(NEW.Empresa),
      CONCAT('el asiento ', NEW.Asiento, ' no puede llevar apuntes con fecha ', DATE_FORMAT(NEW.Fecha, '%d-%m-%Y')));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Apuntes_EjercicioCerrado_Baja BEFORE DELETE ON emp_Apuntes FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(OLD.Empresa, OLD.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
      CONCAT('el asiento ', OLD.Asiento, ', con fecha ', DATE_FORMAT(OLD.Fecha, '%d-%m-%Y'), ', no se puede suprimir, cambiar ni llevar a otra fecha'));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Apuntes_EjercicioCerrado_Cambio BEFORE UPDATE ON emp_Apuntes FOR EACH ROW
BEGIN
  DECLARE y INT;
  IF NOT (NEW.Asiento <=> OLD.Asiento AND NEW.Diario <=> OLD.Diario AND NEW.Fecha <=> OLD.Fecha AND
      NEW.Cuenta <=> OLD.Cuenta AND NEW.Concepto <=> OLD.Concepto AND NEW.Tipo <=> OLD.Tipo AND
      NEW.Importe <=> OLD.Importe) THEN
    SET y = COALESCE(ReglaCerrado(OLD.Empresa, OLD.Fecha), ReglaCerrado(OLD.Empresa, NEW.Fecha));
    IF y IS NOT NULL THEN
      CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
        CONCAT('el asiento ', OLD.Asiento, ' no se puede cambiar en él ni llevar a él ni fuera de él'));
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Facturas_EjercicioCerrado_Alta BEFORE INSERT ON emp_Facturas FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(NEW.Empresa, NEW.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(NEW.Empresa),
      CONCAT('no se puede registrar en él la factura ', TRIM(COALESCE(NEW.NumDoc, '')), ' con fecha ', DATE_FORMAT(NEW.Fecha, '%d-%m-%Y')));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Facturas_EjercicioCerrado_Baja BEFORE DELETE ON emp_Facturas FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(OLD.Empresa, OLD.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
      CONCAT('la factura ', TRIM(COALESCE(OLD.NumDoc, '')), ' (asiento ', OLD.Asiento, ') no se puede suprimir, cambiar ni llevar a otra fecha'));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Facturas_EjercicioCerrado_Cambio BEFORE UPDATE ON emp_Facturas FOR EACH ROW
BEGIN
  DECLARE y INT;
  IF NOT (NEW.Asiento <=> OLD.Asiento AND NEW.Tipo <=> OLD.Tipo AND NEW.Fecha <=> OLD.Fecha AND
      NEW.FechaOP <=> OLD.FechaOP AND NEW.NumDoc <=> OLD.NumDoc AND
      NEW.AbonaDoc <=> OLD.AbonaDoc AND NEW.Sujeto <=> OLD.Sujeto AND
      NEW.CtaSujeto <=> OLD.CtaSujeto AND NEW.Concepto <=> OLD.Concepto AND
      NEW.CodIva1 <=> OLD.CodIva1 AND NEW.Base1 <=> OLD.Base1 AND NEW.Iva1 <=> OLD.Iva1 AND
      NEW.Rec1 <=> OLD.Rec1 AND NEW.CodIva2 <=> OLD.CodIva2 AND NEW.Base2 <=> OLD.Base2 AND
      NEW.Iva2 <=> OLD.Iva2 AND NEW.Rec2 <=> OLD.Rec2 AND NEW.CodIva3 <=> OLD.CodIva3 AND
      NEW.Base3 <=> OLD.Base3 AND NEW.Iva3 <=> OLD.Iva3 AND NEW.Rec3 <=> OLD.Rec3 AND
      NEW.TrasCta1 <=> OLD.TrasCta1 AND NEW.TrasCta2 <=> OLD.TrasCta2 AND
      NEW.TrasCta3 <=> OLD.TrasCta3 AND NEW.TrasImp1 <=> OLD.TrasImp1 AND
      NEW.TrasImp2 <=> OLD.TrasImp2 AND NEW.TrasImp3 <=> OLD.TrasImp3 AND
      NEW.FPagoID <=> OLD.FPagoID AND NEW.Contado <=> OLD.Contado AND NEW.Vto1 <=> OLD.Vto1 AND
      NEW.Vto2 <=> OLD.Vto2 AND NEW.Vto3 <=> OLD.Vto3 AND NEW.Pago1 <=> OLD.Pago1 AND
      NEW.Pago2 <=> OLD.Pago2 AND NEW.Pago3 <=> OLD.Pago3 AND NEW.PagoDirect <=> OLD.PagoDirect AND
      NEW.CtaDirect <=> OLD.CtaDirect AND NEW.TiqIni <=> OLD.TiqIni AND
      NEW.TiqFin <=> OLD.TiqFin AND NEW.ClaveOp <=> OLD.ClaveOp AND
      NEW.CriterioCaja <=> OLD.CriterioCaja) THEN
    SET y = COALESCE(ReglaCerrado(OLD.Empresa, OLD.Fecha), ReglaCerrado(OLD.Empresa, NEW.Fecha));
    IF y IS NOT NULL THEN
      CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
        CONCAT('la factura ', TRIM(COALESCE(OLD.NumDoc, '')), ' (asiento ', OLD.Asiento, ') no se puede cambiar en él ni llevar a él ni fuera de él'));
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_CriterioCaja_EjercicioCerrado_Alta BEFORE INSERT ON emp_CriterioCaja FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(NEW.Empresa, NEW.FecPago);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(NEW.Empresa),
      CONCAT('no se puede registrar en él un pago por criterio de caja de la factura del asiento ', NEW.AsientoFac, ' con fecha ', DATE_FORMAT(NEW.FecPago, '%d-%m-%Y')));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_CriterioCaja_EjercicioCerrado_Baja BEFORE DELETE ON emp_CriterioCaja FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(OLD.Empresa, OLD.FecPago);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
      CONCAT('el pago por criterio de caja de ', DATE_FORMAT(OLD.FecPago, '%d-%m-%Y'), ' de la factura del asiento ', OLD.AsientoFac, ' no se puede suprimir, cambiar ni llevar a otra fecha'));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_CriterioCaja_EjercicioCerrado_Cambio BEFORE UPDATE ON emp_CriterioCaja FOR EACH ROW
BEGIN
  DECLARE y INT;
  IF NOT (NEW.AsientoFac <=> OLD.AsientoFac AND NEW.AsientoPag <=> OLD.AsientoPag AND
      NEW.FecPago <=> OLD.FecPago AND NEW.BasePago <=> OLD.BasePago AND
      NEW.IvaPago <=> OLD.IvaPago AND NEW.CodIvaID <=> OLD.CodIvaID AND
      NEW.FPagoID <=> OLD.FPagoID AND NEW.CuentaBancaria <=> OLD.CuentaBancaria AND
      NEW.ChequeBancario <=> OLD.ChequeBancario AND NEW.RecPago <=> OLD.RecPago) THEN
    SET y = COALESCE(ReglaCerrado(OLD.Empresa, OLD.FecPago), ReglaCerrado(OLD.Empresa, NEW.FecPago));
    IF y IS NOT NULL THEN
      CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
        CONCAT('un pago por criterio de caja de la factura del asiento ', OLD.AsientoFac, ' no se puede cambiar en él ni llevar a él ni fuera de él'));
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Retenciones_EjercicioCerrado_Alta BEFORE INSERT ON emp_Retenciones FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(NEW.Empresa, NEW.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(NEW.Empresa),
      CONCAT('no se puede registrar en él la retención del asiento ', NEW.Asiento, ' con fecha ', DATE_FORMAT(NEW.Fecha, '%d-%m-%Y')));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Retenciones_EjercicioCerrado_Baja BEFORE DELETE ON emp_Retenciones FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(OLD.Empresa, OLD.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
      CONCAT('la retención del asiento ', OLD.Asiento, ', con fecha ', DATE_FORMAT(OLD.Fecha, '%d-%m-%Y'), ', no se puede suprimir, cambiar ni llevar a otra fecha'));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Retenciones_EjercicioCerrado_Cambio BEFORE UPDATE ON emp_Retenciones FOR EACH ROW
BEGIN
  DECLARE y INT;
  IF NOT (NEW.Asiento <=> OLD.Asiento AND NEW.Tipo <=> OLD.Tipo AND NEW.Fecha <=> OLD.Fecha AND
      NEW.Sujeto <=> OLD.Sujeto AND NEW.BaseIrpf <=> OLD.BaseIrpf AND
      NEW.PorIrpf <=> OLD.PorIrpf AND NEW.CuotaIrpf <=> OLD.CuotaIrpf) THEN
    SET y = COALESCE(ReglaCerrado(OLD.Empresa, OLD.Fecha), ReglaCerrado(OLD.Empresa, NEW.Fecha));
    IF y IS NOT NULL THEN
      CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
        CONCAT('la retención del asiento ', OLD.Asiento, ' no se puede cambiar en él ni llevar a él ni fuera de él'));
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Efectos_EjercicioCerrado_Alta BEFORE INSERT ON emp_Efectos FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(NEW.Empresa, NEW.FechaOp);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(NEW.Empresa),
      CONCAT('el efecto del asiento ', NEW.Asiento, ' no puede cambiar de estado con fecha ', DATE_FORMAT(NEW.FechaOp, '%d-%m-%Y')));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Efectos_EjercicioCerrado_Baja BEFORE DELETE ON emp_Efectos FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(OLD.Empresa, OLD.FechaOp);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
      CONCAT('el cambio de estado del efecto del asiento ', OLD.Asiento, ' del ', DATE_FORMAT(OLD.FechaOp, '%d-%m-%Y'), ' no se puede anular ni cambiar'));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Efectos_EjercicioCerrado_Cambio BEFORE UPDATE ON emp_Efectos FOR EACH ROW
BEGIN
  DECLARE y INT;
  IF NOT (NEW.ApunteID <=> OLD.ApunteID AND NEW.Asiento <=> OLD.Asiento AND
      NEW.Tipo <=> OLD.Tipo AND NEW.NewEstadoID <=> OLD.NewEstadoID AND
      NEW.OldEstadoID <=> OLD.OldEstadoID AND NEW.FechaOp <=> OLD.FechaOp AND
      NEW.AsientoGen <=> OLD.AsientoGen) THEN
    SET y = COALESCE(ReglaCerrado(OLD.Empresa, OLD.FechaOp), ReglaCerrado(OLD.Empresa, NEW.FechaOp));
    IF y IS NOT NULL THEN
      CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
        CONCAT('el cambio de estado del efecto del asiento ', OLD.Asiento, ' no se puede cambiar en él ni llevar a él ni fuera de él'));
    END IF;
  END IF;
END //

-- A posted amortization row goes, or changes, only with its entry.
CREATE OR REPLACE TRIGGER Regla_ActivosApuntes_Contabilizada_Baja BEFORE DELETE ON emp_ActivosApuntes FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND COALESCE(OLD.Asiento, 0) <> 0 AND EXISTS
      (SELECT 1 FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND Asiento = OLD.Asiento) THEN
    SET m = CONCAT('La cuota de ', OLD.Periodo, ' del activo ', OLD.Activo,
      COALESCE(CONCAT(' (', (SELECT TRIM(Nombre) FROM emp_Activos WHERE Empresa = OLD.Empresa AND Id = OLD.Activo),
                      ')'), ''),
      ' está contabilizada en el asiento ', OLD.Asiento, ': no se puede suprimir mientras ese asiento exista. ',
      'Suprima antes el asiento (o anule la amortización del ejercicio), que deja la cuota sin contabilizar.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_ActivosApuntes_Contabilizada_Cambio BEFORE UPDATE ON emp_ActivosApuntes FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND COALESCE(OLD.Asiento, 0) <> 0 AND
      NOT (NEW.Activo <=> OLD.Activo AND NEW.Periodo <=> OLD.Periodo AND NEW.Importe <=> OLD.Importe AND
           (COALESCE(NEW.Asiento, 0) = 0 OR NEW.Asiento <=> OLD.Asiento)) AND EXISTS
      (SELECT 1 FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND Asiento = OLD.Asiento) THEN
    SET m = CONCAT('La cuota de ', OLD.Periodo, ' del activo ', OLD.Activo,
      COALESCE(CONCAT(' (', (SELECT TRIM(Nombre) FROM emp_Activos WHERE Empresa = OLD.Empresa AND Id = OLD.Activo),
                      ')'), ''),
      ' está contabilizada en el asiento ', OLD.Asiento, ': no se puede cambiar mientras ese asiento exista. ',
      'Suprima antes el asiento (o anule la amortización del ejercicio).');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

DELIMITER ;
