-- Kinds of effect and payment methods.
-- Follows: for the payment means keys, the model 340 (Orden EHA/3787/2008) in
-- its last design, of the periods of 2014 to 2016; the rest is the program's
-- own.

-- Kinds of effect, numbered 1 to n without gaps (lists are indexed by id).
-- The remittances pick their items by kind: 2 transfers (payment letter for
-- transfers), 3 receipts and promissory notes (payment letter for receipts),
-- 5 confirming.
INSERT INTO TipoEfectos (TipoEfectoID, Nombre) VALUES
  (1, 'Letras de cambio'),
  (2, 'Transferencias'),
  (3, 'Recibos y pagarés'),
  (4, 'Cheques y talones'),
  (5, 'Confirming'),
  (6, 'Efectivo');

-- Payment methods. ClaveHacienda is the means of collection or payment of the
-- cash-basis records of the 340 return: C transfer, T cheque, O other means. Method 1 (cash) is the one
-- the remittances use for the bank's charge invoices.
-- Receipts (direct debits) are commercial effects: they go through the
-- portfolio and can be remitted to the bank for collection or discount.
INSERT INTO FormasDePago (FPagoID, ClaveHacienda, Nombre, TipoEfectoID, Vencimientos, Desplazamiento,
                          Intervalo, Entrada, DespMax, DiaPago1, DiaPago2, DiaPago3,
                          EfectoComercial, EfectoGirado) VALUES
  (1, 'O', 'Contado', 6, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0),
  (2, 'C', 'Transferencia', 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (3, 'C', 'Transf. 30 días', 2, 1, 30, 0, 0, 0, 0, 0, 0, 0, 0),
  (4, 'C', 'Transf. 60 días', 2, 1, 60, 0, 0, 0, 0, 0, 0, 0, 0),
  (5, 'C', 'Transf. 90 días', 2, 1, 90, 0, 0, 0, 0, 0, 0, 0, 0),
  (6, 'O', 'Recibo domiciliado', 3, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0),
  (7, 'O', 'Recibo 30 días', 3, 1, 30, 0, 0, 0, 0, 0, 0, 1, 0),
  (8, 'O', 'Recibo 60 días', 3, 1, 60, 0, 0, 0, 0, 0, 0, 1, 0),
  (9, 'O', 'Recibo 90 días', 3, 1, 90, 0, 0, 0, 0, 0, 0, 1, 0),
  (10, 'O', 'Recibo 30-60 días', 3, 2, 30, 30, 0, 0, 0, 0, 0, 1, 0),
  (11, 'O', 'Recibo 30-60-90 días', 3, 3, 30, 30, 0, 0, 0, 0, 0, 1, 0),
  (12, 'O', 'Pagaré 60 días', 3, 1, 60, 0, 0, 0, 0, 0, 0, 0, 0),
  (13, 'O', 'Letra aceptada 60 d.', 1, 1, 60, 0, 0, 0, 0, 0, 0, 1, 1),
  (14, 'T', 'Cheque', 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (15, 'O', 'Confirming 90 días', 5, 1, 90, 0, 0, 0, 0, 0, 0, 0, 0);
