-- Fixed assets: families and types.
-- Follows: the amortization table of article 12.1.a) of the Ley 27/2014 del
-- Impuesto sobre Sociedades, in force since 2015.

-- Families, by position; family 4 is financial leasing.
INSERT INTO ActivosFamilia (Codigo, Nombre) VALUES
  (1, 'Inmovilizado intangible'),
  (2, 'Inmovilizado material'),
  (3, 'Inversiones inmobiliarias'),
  (4, 'Arrendamiento financiero');

-- Asset types with the maximum linear coefficient (%) and period (years) of
-- that table. Assets store the type's position in this list and look it
-- up by ActivoID, so the ids run from 1 without gaps. A financial lease needs
-- no coefficients or accounts.
INSERT INTO ActivosTipo (ActivoID, Nombre, Familia, CoefMax, PerMax, CuentaDot, CuentaAcum) VALUES
  (1, 'Edif. comerciales', 2, 2, 100, '6810000000', '2811000000'),
  (2, 'Edif. industriales', 2, 3, 68, '6810000000', '2811000000'),
  (3, 'Almacenes, depósitos', 2, 7, 30, '6810000000', '2811000000'),
  (4, 'Instalaciones', 2, 10, 20, '6810000000', '2815000000'),
  (5, 'Maquinaria', 2, 12, 18, '6810000000', '2813000000'),
  (6, 'Útiles, herramientas', 2, 25, 8, '6810000000', '2814000000'),
  (7, 'Mobiliario', 2, 10, 20, '6810000000', '2816000000'),
  (8, 'Equipos electrónicos', 2, 20, 10, '6810000000', '2819000000'),
  (9, 'Equipos informáticos', 2, 25, 8, '6810000000', '2817000000'),
  (10, 'Transporte externo', 2, 16, 14, '6810000000', '2818000000'),
  (11, 'Autocamiones', 2, 20, 10, '6810000000', '2818000000'),
  (12, 'Otros enseres', 2, 15, 14, '6810000000', '2819000000'),
  (13, 'Software', 1, 33, 6, '6800000000', '2806000000'),
  (14, 'Arrend. financiero', 4, 0, 0, '', '');
