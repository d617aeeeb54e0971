-- The rules of the books that the server database keeps itself, as a
-- company file's triggers keep them (../reglas.sql): every writer meets
-- them, whichever program or user writes. A trigger refuses with a sentence
-- in Spanish under the rules' own error number (30100, see
-- kErrorReglaServidor), which the program shows as it stands. The triggers
-- stand aside while whole companies move (@tallyra_sin_saldos, rutinas.sql).
-- An upgrade step brings them to older servers with the same text.

SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,ANSI_QUOTES,PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES';

DELIMITER //

-- A write the data services refuse inside their transaction, for a rule no
-- trigger can tell, is refused the same way.
DROP FUNCTION IF EXISTS rechaza //
CREATE FUNCTION rechaza(pTexto VARCHAR(500)) RETURNS INT DETERMINISTIC NO SQL
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = pTexto, MYSQL_ERRNO = 30100;
  RETURN 0;
END //

-- Bills, remittances and settlements: the entry a bill's change of state
-- made goes only with that change (the undo takes its history row first);
-- the entry of a remittance's step stays with it; the line of a bill with a
-- history in the portfolio goes only once its states are undone.
DROP TRIGGER IF EXISTS Regla_Apuntes_Borrado //
CREATE TRIGGER Regla_Apuntes_Borrado BEFORE DELETE ON emp_Apuntes FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(500);
  IF @tallyra_sin_saldos IS NULL THEN
    SET m = (SELECT CONCAT('No se puede suprimir el asiento ', OLD.Asiento, ': lo generó el paso al estado ''',
                           IF(e.Tipo = 2 AND e.NewEstadoID = 4, 'Gestión de pago', COALESCE(n.Nombre, e.NewEstadoID)),
                           ''' del efecto de la cuenta ', COALESCE(b.Cuenta, ''), ' del asiento ', e.Asiento,
                           ', que está en estado ''',
                           IF(e.Tipo = 2 AND b.EstadoID = 4, 'Gestión de pago', COALESCE(s.Nombre, b.EstadoID, '')),
                           '''. ',
                           IF(e.EfectoID = (SELECT MAX(u.EfectoID) FROM emp_Efectos u
                                             WHERE u.Empresa = e.Empresa AND u.ApunteID = e.ApunteID),
                              'Anule antes ese estado del efecto en Cartera.',
                              'Anule antes en Cartera los estados del efecto hasta ese.'))
               FROM emp_Efectos e LEFT JOIN emp_Apuntes b ON b.Empresa = e.Empresa AND b.ID = e.ApunteID
               LEFT JOIN EstadoEfectos n ON n.EstadoEfectoID = e.NewEstadoID
               LEFT JOIN EstadoEfectos s ON s.EstadoEfectoID = b.EstadoID
              WHERE e.Empresa = OLD.Empresa AND e.AsientoGen = OLD.Asiento
              ORDER BY e.EfectoID DESC LIMIT 1);
    IF m IS NULL THEN
      SET m = (SELECT CONCAT('No se puede suprimir el asiento ', OLD.Asiento, ': lo generó ',
                             CASE WHEN r.AsiVencida = OLD.Asiento THEN 'el vencimiento'
                                  WHEN r.AsiCobrada = OLD.Asiento THEN IF(r.Operacion < 3, 'el cobro', 'el pago')
                                  ELSE 'el envío' END,
                             ' de la remesa ', r.RemesaID, ', que está en estado ''',
                             CASE WHEN r.FecVencida IS NOT NULL THEN 'Vencida'
                                  WHEN r.FecCobrada IS NOT NULL THEN IF(r.Operacion < 3, 'Cobrada', 'Pagada')
                                  WHEN r.FecEnviada IS NOT NULL THEN 'Enviada' ELSE 'Creada' END,
                             '''. Los pasos de una remesa no se anulan: el asiento se queda con ella.')
                 FROM emp_Remesas r
                WHERE r.Empresa = OLD.Empresa
                  AND (r.AsiCobrada = OLD.Asiento OR r.AsiVencida = OLD.Asiento OR r.AsiEnviada = OLD.Asiento)
                LIMIT 1);
    END IF;
    IF m IS NULL AND OLD.FPagoID IS NOT NULL THEN
      SET m = (SELECT CONCAT('No se puede suprimir el asiento ', OLD.Asiento, ': su efecto de la cuenta ', OLD.Cuenta,
                             IF(r.RemesaID IS NOT NULL, CONCAT(' pertenece a la remesa ', r.RemesaID, ', ya enviada.'),
                                CONCAT(' pasó después al estado ''',
                                       IF(e.Tipo = 2 AND e.NewEstadoID = 4, 'Gestión de pago',
                                          COALESCE(n.Nombre, e.NewEstadoID)), '''',
                                       IF(e.AsientoGen IS NULL, '', CONCAT(' con el asiento ', e.AsientoGen)),
                                       '. Anule antes en Cartera los estados del efecto.')))
                 FROM emp_Efectos e LEFT JOIN EstadoEfectos n ON n.EstadoEfectoID = e.NewEstadoID
                 LEFT JOIN emp_Remesas r ON r.Empresa = OLD.Empresa AND r.RemesaID = OLD.RemesaID
                                        AND r.FecEnviada IS NOT NULL
                WHERE e.Empresa = OLD.Empresa AND e.ApunteID = OLD.ID
                ORDER BY e.EfectoID DESC LIMIT 1);
    END IF;
    IF m IS NOT NULL THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

-- A line an entry settled keeps that settlement while the entry stands.
DROP TRIGGER IF EXISTS Regla_Apuntes_Saldado //
CREATE TRIGGER Regla_Apuntes_Saldado BEFORE UPDATE ON emp_Apuntes FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(500);
  IF @tallyra_sin_saldos IS NULL AND OLD.PunteoAsiento IS NOT NULL AND OLD.PunteoAsiento <> OLD.Asiento
     AND (NEW.Punteo = 0 OR NOT (NEW.PunteoAsiento <=> OLD.PunteoAsiento))
     AND EXISTS (SELECT 1 FROM emp_Apuntes s WHERE s.Empresa = OLD.Empresa AND s.Asiento = OLD.PunteoAsiento) THEN
    SET m = CONCAT('El apunte de la cuenta ', OLD.Cuenta, ' del asiento ', OLD.Asiento,
                   ' ya está saldado por el asiento ', OLD.PunteoAsiento,
                   IF(NEW.Punteo <> 0 AND NEW.PunteoAsiento IS NOT NULL, ': no se puede saldar otra vez.',
                      ': no se puede desmarcar mientras ese asiento exista.'),
                   ' Suprima antes el asiento ', OLD.PunteoAsiento, '.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

-- An invoice leaves the cash-basis scheme once its payments are deleted.
DROP TRIGGER IF EXISTS Regla_Facturas_CriterioCaja //
CREATE TRIGGER Regla_Facturas_CriterioCaja BEFORE UPDATE ON emp_Facturas FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(500);
  IF @tallyra_sin_saldos IS NULL AND OLD.CriterioCaja <> 0 AND NEW.CriterioCaja = 0
     AND EXISTS (SELECT 1 FROM emp_CriterioCaja c WHERE c.Empresa = OLD.Empresa AND c.AsientoFac = OLD.Asiento) THEN
    SET m = CONCAT('La factura ', TRIM(COALESCE(OLD.NumDoc, '')), ' del asiento ', OLD.Asiento,
                   ' incorpora pagos por criterio de caja, que deberán borrarse antes de quitarle el criterio de caja.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

-- What the books use --------------------------------------------------------------

CREATE OR REPLACE TRIGGER Regla_TiposIva_cambio BEFORE UPDATE ON emp_TiposIva FOR EACH ROW
BEGIN
  DECLARE nf, np INT;
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND NOT (NEW.Codigo <=> OLD.Codigo AND NEW.Tipo <=> OLD.Tipo
      AND ROUND(NEW.Iva, 2) <=> ROUND(OLD.Iva, 2) AND ROUND(NEW.Recargo, 2) <=> ROUND(OLD.Recargo, 2)
      AND (NEW.Deducible <> 0) <=> (OLD.Deducible <> 0) AND (NEW.AutoRep <> 0) <=> (OLD.AutoRep <> 0)
      AND (NEW.EsIgic <> 0) <=> (OLD.EsIgic <> 0) AND NEW.ClaveHacienda <=> OLD.ClaveHacienda) THEN
    SELECT COUNT(*) INTO nf FROM emp_Facturas
     WHERE Empresa = OLD.Empresa AND (CodIva1 = OLD.Codigo OR CodIva2 = OLD.Codigo OR CodIva3 = OLD.Codigo);
    SELECT COUNT(*) INTO np FROM emp_CriterioCaja WHERE Empresa = OLD.Empresa AND CodIvaID = OLD.Codigo;
    IF nf + np > 0 THEN
      SET m = CONCAT('Existen facturas (', nf, ') o pagos por criterio de caja (', np,
                     ') utilizando el tipo de IVA ', OLD.Codigo, ': no se puede cambiar su código, si es soportado o ',
                     'repercutido, sus porcentajes de cuota y recargo, si es deducible, autorepercutido o IGIC, ni su ',
                     'clave de Hacienda, pues cambiarían las cifras de periodos ya declarados.', CHAR(13, 10, 13, 10),
                     'Cree un tipo de IVA nuevo con los valores nuevos y marque este como "En desuso".');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_TiposIva_borrado BEFORE DELETE ON emp_TiposIva FOR EACH ROW
BEGIN
  DECLARE nf, np INT;
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL THEN
    SELECT COUNT(*) INTO nf FROM emp_Facturas
     WHERE Empresa = OLD.Empresa AND (CodIva1 = OLD.Codigo OR CodIva2 = OLD.Codigo OR CodIva3 = OLD.Codigo);
    SELECT COUNT(*) INTO np FROM emp_CriterioCaja WHERE Empresa = OLD.Empresa AND CodIvaID = OLD.Codigo;
    IF nf + np > 0 THEN
      SET m = CONCAT('No se puede suprimir el tipo de IVA ', OLD.Codigo, ' (', TRIM(IFNULL(OLD.Nombre, '')),
                     '): lo usan facturas (', nf, ') o pagos por criterio de caja (', np,
                     '). Márquelo como "En desuso" para que deje de ofrecerse.');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Etiquetas_borrado BEFORE DELETE ON emp_Etiquetas FOR EACH ROW
BEGIN
  DECLARE n INT;
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL THEN
    SELECT COUNT(*) INTO n FROM emp_ApuntesEtiquetas WHERE Empresa = OLD.Empresa AND Etiqueta = OLD.Nombre;
    IF n > 0 THEN
      SET m = CONCAT('La etiqueta ', OLD.Nombre, ' ya ha sido usada en ', n, IF(n = 1, ' asiento', ' asientos'),
                     ', imposible de borrar.');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Etiquetas_renombre AFTER UPDATE ON emp_Etiquetas FOR EACH ROW
BEGIN
  IF @tallyra_sin_saldos IS NULL AND NEW.Empresa = OLD.Empresa AND NOT (NEW.Nombre <=> OLD.Nombre) THEN
    UPDATE emp_ApuntesEtiquetas SET Etiqueta = NEW.Nombre WHERE Empresa = OLD.Empresa AND Etiqueta = OLD.Nombre;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_ApuntesEtiquetas_alta BEFORE INSERT ON emp_ApuntesEtiquetas FOR EACH ROW
FOLLOWS emp_ApuntesEtiquetas_Empresa
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL
     AND NOT EXISTS (SELECT 1 FROM emp_Etiquetas WHERE Empresa = NEW.Empresa AND Nombre = NEW.Etiqueta) THEN
    SET m = CONCAT('Etiqueta inexistente: ', IFNULL(NEW.Etiqueta, ''), ' (asiento ', NEW.Asiento,
                   '). Añádala antes al catálogo de etiquetas.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_ApuntesEtiquetas_cambio BEFORE UPDATE ON emp_ApuntesEtiquetas FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND NOT (NEW.Etiqueta <=> OLD.Etiqueta)
     AND NOT EXISTS (SELECT 1 FROM emp_Etiquetas WHERE Empresa = NEW.Empresa AND Nombre = NEW.Etiqueta) THEN
    SET m = CONCAT('Etiqueta inexistente: ', IFNULL(NEW.Etiqueta, ''), ' (asiento ', NEW.Asiento,
                   '). Añádala antes al catálogo de etiquetas.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_FormasDePago_borrado BEFORE DELETE ON emp_FormasDePago FOR EACH ROW
BEGIN
  DECLARE nf, na, np INT;
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL THEN
    SELECT COUNT(*) INTO nf FROM emp_Facturas WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID;
    SELECT COUNT(*) INTO na FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID;
    SELECT COUNT(*) INTO np FROM emp_CriterioCaja WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID;
    IF nf + na + np > 0 THEN
      SET m = CONCAT('No se puede suprimir la forma de pago ', OLD.FPagoID, ' (', TRIM(IFNULL(OLD.Nombre, '')),
                     '): la usan facturas (', nf, '), apuntes o efectos de cartera (', na,
                     ') y pagos por criterio de caja (', np, ').');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_FormasDePago_codigo BEFORE UPDATE ON emp_FormasDePago FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND NEW.Empresa = OLD.Empresa AND NOT (NEW.FPagoID <=> OLD.FPagoID)
     AND (EXISTS (SELECT 1 FROM emp_Facturas WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID)
          OR EXISTS (SELECT 1 FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID)
          OR EXISTS (SELECT 1 FROM emp_CriterioCaja WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID)) THEN
    SET m = CONCAT('No se puede cambiar el código de la forma de pago ', OLD.FPagoID,
                   ': la usan facturas, apuntes o efectos de cartera, o pagos por criterio de caja.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Cuentas_borrado BEFORE DELETE ON emp_Cuentas FOR EACH ROW
BEGIN
  DECLARE nf INT;
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL THEN
    IF EXISTS (SELECT 1 FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND Cuenta = OLD.Codigo) THEN
      SET m = CONCAT('Cuenta ', OLD.Codigo, ' con movimientos. No se puede borrar.');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
    SELECT COUNT(*) INTO nf FROM emp_Facturas
     WHERE Empresa = OLD.Empresa AND (CtaSujeto = OLD.Codigo OR TrasCta1 = OLD.Codigo OR TrasCta2 = OLD.Codigo
                                      OR TrasCta3 = OLD.Codigo OR CtaDirect = OLD.Codigo);
    IF nf > 0 THEN
      SET m = CONCAT('Cuenta ', OLD.Codigo, ' utilizada por facturas (', nf, '). No se puede borrar.');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Cuentas_codigo BEFORE UPDATE ON emp_Cuentas FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND NEW.Empresa = OLD.Empresa AND NOT (NEW.Codigo <=> OLD.Codigo)
     AND (EXISTS (SELECT 1 FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND Cuenta = OLD.Codigo)
          OR EXISTS (SELECT 1 FROM emp_Facturas
                      WHERE Empresa = OLD.Empresa AND (CtaSujeto = OLD.Codigo OR TrasCta1 = OLD.Codigo
                            OR TrasCta2 = OLD.Codigo OR TrasCta3 = OLD.Codigo OR CtaDirect = OLD.Codigo))) THEN
    SET m = CONCAT('No se puede cambiar el código de la cuenta ', OLD.Codigo,
                   ': la usan apuntes o facturas. Use la reasignación de movimientos.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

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
