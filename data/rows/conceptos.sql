-- Standard entry descriptions (the program's own) and the common concepts of
-- bank statements.
-- Follows: for the bank concepts, the AEB standard "Cuaderno 43" of June 2012.

-- Standard entry descriptions offered while typing lines.
INSERT INTO Conceptos (Codigo, Nombre) VALUES
  ('01', 'N/ Factura'),
  ('02', 'S/ Factura'),
  ('03', 'Cobro factura'),
  ('04', 'Pago factura'),
  ('05', 'Nómina'),
  ('06', 'Seguros sociales'),
  ('07', 'Cuota de autónomos'),
  ('08', 'Alquiler'),
  ('09', 'Suministros'),
  ('10', 'Comisiones bancarias'),
  ('11', 'Intereses'),
  ('12', 'Liquidación de IVA'),
  ('13', 'Liquidación de IGIC'),
  ('14', 'Retenciones IRPF'),
  ('15', 'Pago fraccionado'),
  ('16', 'Impuesto sociedades'),
  ('17', 'Amortización'),
  ('18', 'Traspaso'),
  ('19', 'Anticipo'),
  ('20', 'Devolución');

-- Common concepts of bank statements: the two-digit codes of the AEB
-- standard "Cuaderno 43, Información normalizada de cuenta corriente"
-- (June 2012).
INSERT INTO ConceptosBancarios (Codigo, Nombre) VALUES
  ('01', 'Talones - Reintegros'),
  ('02', 'Abonarés - Entregas - Ingresos'),
  ('03', 'Domiciliados - Recibos - Letras - Pagos por su cuenta'),
  ('04', 'Giros - Transferencias - Traspasos - Cheques'),
  ('05', 'Amortizaciones de préstamos, créditos, etc.'),
  ('06', 'Remesas de efectos'),
  ('07', 'Suscripciones - Dividendos pasivos - Canjes'),
  ('08', 'Dividendos - Cupones - Prima junta - Amortizaciones'),
  ('09', 'Operaciones de bolsa y/o compra-venta de valores'),
  ('10', 'Cheques gasolina'),
  ('11', 'Cajeros automáticos'),
  ('12', 'Tarjetas de crédito - Tarjetas de débito'),
  ('13', 'Operaciones con el extranjero'),
  ('14', 'Devoluciones e impagados'),
  ('15', 'Nóminas - Seguros sociales'),
  ('16', 'Timbres - Corretaje - Póliza'),
  ('17', 'Intereses - Comisiones - Custodia - Gastos e impuestos'),
  ('98', 'Anulaciones - Correcciones de asiento'),
  ('99', 'Varios');
