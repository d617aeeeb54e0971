-- The balance sheet in the abbreviated model (TipBalSit 2).
-- Follows: the model "Balance abreviado" of the abbreviated annual accounts
-- (third part of the Plan General de Contabilidad, Real Decreto 1514/2007, in
-- its text as amended by Real Decreto 1/2021), with the accounts the plan
-- names for each heading.
-- Each row is a line of the statement. Calculo 0: the line sums the balances
-- of the accounts that begin with the prefixes of Cuentas (a prefix in
-- parentheses counts the same; "+" after a prefix takes only the accounts with
-- a debit balance and "-" only those with a credit balance, so an account that
-- may stand on either side is listed on both, once with each sign). Calculo 1
-- to 6: the line adds the lines whose Id its formula names, in that pass
-- ("+-" subtracts). Ids beginning with "P" are the equity-and-liabilities
-- side, shown with the sign turned; "A" is total assets, "P" total equity and
-- liabilities and the last row "DIF" their difference, the year's result
-- before it is closed. RtdoEjer marks the lines that take the result when the
-- report transfers it. CodOficial is the line's code in the official models.
-- Every account the chart can hold lands in exactly one line: a group's own
-- sub-accounts with 0 in the fourth digit (2400, 5520...) go to the line of
-- the group's general meaning, and 5585 to the debt with special
-- characteristics.
-- Each line's comment names its heading in the official model.

INSERT INTO BalanceAbreviado (Codigo, Id, Calculo, RtdoEjer, Descrip, Cuentas, Nota, CodOficial) VALUES
  (10, 'A.A', 1, 0, 'ACTIVO NO CORRIENTE', 'A.A.I+A.A.II+A.A.III+A.A.IV+A.A.V+A.A.VI+A.A.VII', '', '11000'),  -- Activo: A) ACTIVO NO CORRIENTE
  (20, 'A.A.I', 0, 0, 'Inmovilizado intangible', '20, (280), (290)', '', '11100'),  -- Activo: A) ACTIVO NO CORRIENTE / I. Inmovilizado intangible
  (30, 'A.A.II', 0, 0, 'Inmovilizado material', '21, 23, (281), (291)', '', '11200'),  -- Activo: A) ACTIVO NO CORRIENTE / II. Inmovilizado material
  (40, 'A.A.III', 0, 0, 'Inversiones inmobiliarias', '22, (282), (292)', '', '11300'),  -- Activo: A) ACTIVO NO CORRIENTE / III. Inversiones inmobiliarias
  (50, 'A.A.IV', 0, 0, 'Inversiones en empresas del grupo y asociadas a largo plazo', '2400, 2403, 2404, 2410, 2413, 2414, 2420, 2423, 2424, (2490), (2493), (2494), (293), (2940), (2943), (2944), (2950), (2953), (2954)', '', '11400'),  -- Activo: A) ACTIVO NO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a largo plazo
  (60, 'A.A.V', 0, 0, 'Inversiones financieras a largo plazo', '2405, 2415, 2425, (2495), 250, 251, 252, 253, 254, 255, 257, 258, (259), 26, (2945), (2955), (296), (297), (298)', '', '11500'),  -- Activo: A) ACTIVO NO CORRIENTE / V. Inversiones financieras a largo plazo
  (70, 'A.A.VI', 0, 0, 'Activos por impuesto diferido', '474', '', '11600'),  -- Activo: A) ACTIVO NO CORRIENTE / VI. Activos por impuesto diferido
  (80, 'A.A.VII', 0, 0, 'Deudores comerciales no corrientes', '', '', '11700'),  -- Activo: A) ACTIVO NO CORRIENTE / VII. Deudores comerciales no corrientes
  (90, 'A.B', 2, 0, 'ACTIVO CORRIENTE', 'A.B.I+A.B.II+A.B.III+A.B.IV+A.B.V+A.B.VI+A.B.VII', '', '12000'),  -- Activo: B) ACTIVO CORRIENTE
  (100, 'A.B.I', 0, 0, 'Activos no corrientes mantenidos para la venta', '580, 581, 582, 583, 584, (599)', '', '12100'),  -- Activo: B) ACTIVO CORRIENTE / I. Activos no corrientes mantenidos para la venta
  (110, 'A.B.II', 0, 0, 'Existencias', '30, 31, 32, 33, 34, 35, 36, (39), 407', '', '12200'),  -- Activo: B) ACTIVO CORRIENTE / II. Existencias
  (120, 'A.B.III', 1, 0, 'Deudores comerciales y otras cuentas a cobrar', 'A.B.III.1+A.B.III.2+A.B.III.3', '', '12300'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar
  (130, 'A.B.III.1', 0, 0, 'Clientes por ventas y prestaciones de servicios', '430, 431, 432, 433, 434, 435, 436, (437), (490), (493)', '', '12380'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar / 1. Clientes por ventas y prestaciones de servicios
  (140, 'A.B.III.2', 0, 0, 'Accionistas (socios) por desembolsos exigidos', '5580', '', '12370'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar / 2. Accionistas (socios) por desembolsos exigidos
  (150, 'A.B.III.3', 0, 0, 'Otros deudores', '44, 460, 464, 470, 471, 472, 473, 544, 5531, 5533', '', '12390'),  -- Activo: B) ACTIVO CORRIENTE / III. Deudores comerciales y otras cuentas a cobrar / 3. Otros deudores
  (160, 'A.B.IV', 0, 0, 'Inversiones en empresas del grupo y asociadas a corto plazo', '5300, 5303, 5304, 5310, 5313, 5314, 5320, 5323, 5324, 5330, 5333, 5334, 5340, 5343, 5344, 5350, 5353, 5354, (5390), (5393), (5394), 5520+, 5523+, 5524+, (593), (5940), (5943), (5944), (5950), (5953), (5954)', '', '12400'),  -- Activo: B) ACTIVO CORRIENTE / IV. Inversiones en empresas del grupo y asociadas a corto plazo
  (170, 'A.B.V', 0, 0, 'Inversiones financieras a corto plazo', '5305, 5315, 5325, 5335, 5345, 5355, (5395), 540, 541, 542, 543, 545, 546, 547, 548, (549), 550+, 551+, 5525+, 554+, 5590, 5593, 565, 566, (590), (5945), (5955), (596), (597), (598)', '', '12500'),  -- Activo: B) ACTIVO CORRIENTE / V. Inversiones financieras a corto plazo
  (180, 'A.B.VI', 0, 0, 'Periodificaciones a corto plazo', '480, 567', '', '12600'),  -- Activo: B) ACTIVO CORRIENTE / VI. Periodificaciones a corto plazo
  (190, 'A.B.VII', 0, 0, 'Efectivo y otros activos líquidos equivalentes', '57', '', '12700'),  -- Activo: B) ACTIVO CORRIENTE / VII. Efectivo y otros activos líquidos equivalentes
  (200, 'A', 3, 0, 'TOTAL ACTIVO (A + B)', 'A.A+A.B', '', '10000'),  -- TOTAL ACTIVO (A + B)
  (210, 'P.A', 3, 1, 'Patrimonio neto', 'P.A-1+P.A-2+P.A-3', '', '20000'),  -- Patrimonio neto y pasivo: A) Patrimonio neto
  (220, 'P.A-1', 2, 1, 'Fondos propios', 'P.1.I+P.1.II+P.1.III+P.1.IV+P.1.V+P.1.VI+P.1.VII+P.1.VIII+P.1.IX', '', '21000'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios
  (230, 'P.1.I', 1, 0, 'Capital', 'P.1.I.1+P.1.I.2', '', '21100'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / I. Capital
  (240, 'P.1.I.1', 0, 0, 'Capital escriturado', '100, 101, 102', '', '21110'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / I. Capital / 1. Capital escriturado
  (250, 'P.1.I.2', 0, 0, '(Capital no exigido)', '(1030), (1040)', '', '21120'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / I. Capital / 2. (Capital no exigido)
  (260, 'P.1.II', 0, 0, 'Prima de emisión', '110', '', '21200'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / II. Prima de emisión
  (270, 'P.1.III', 0, 0, 'Reservas', '112, 113, 114, 115, 119', '', '21300'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / III. Reservas
  (280, 'P.1.IV', 0, 0, '(Acciones y participaciones en patrimonio propias)', '(108), (109)', '', '21400'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / IV. (Acciones y participaciones en patrimonio propias)
  (290, 'P.1.V', 0, 0, 'Resultados de ejercicios anteriores', '120, (121)', '', '21500'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / V. Resultados de ejercicios anteriores
  (300, 'P.1.VI', 0, 0, 'Otras aportaciones de socios', '118', '', '21600'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / VI. Otras aportaciones de socios
  (310, 'P.1.VII', 0, 1, 'Resultado del ejercicio', '129', '', '21700'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / VII. Resultado del ejercicio
  (320, 'P.1.VIII', 0, 0, '(Dividendo a cuenta)', '(557)', '', '21800'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / VIII. (Dividendo a cuenta)
  (330, 'P.1.IX', 0, 0, 'Otros instrumentos de patrimonio neto', '111', '', '21900'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-1) Fondos propios / IX. Otros instrumentos de patrimonio neto
  (340, 'P.A-2', 0, 0, 'Ajustes por cambios de valor', '133, 1340, 1341, 135, 136, 137', '', '22000'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-2) Ajustes por cambios de valor
  (350, 'P.A-3', 0, 0, 'Subvenciones, donaciones y legados recibidos', '130, 131, 132', '', '23000'),  -- Patrimonio neto y pasivo: A) Patrimonio neto / A-3) Subvenciones, donaciones y legados recibidos
  (360, 'P.B', 2, 0, 'PASIVO NO CORRIENTE', 'P.B.I+P.B.II+P.B.III+P.B.IV+P.B.V+P.B.VI+P.B.VII', '', '31000'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE
  (370, 'P.B.I', 0, 0, 'Provisiones a largo plazo', '14', '', '31100'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / I. Provisiones a largo plazo
  (380, 'P.B.II', 1, 0, 'Deudas a largo plazo', 'P.B.II.1+P.B.II.2+P.B.II.3', '', '31200'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / II. Deudas a largo plazo
  (390, 'P.B.II.1', 0, 0, 'Deudas con entidades de crédito', '1605, 170', '', '31220'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / II. Deudas a largo plazo / 1. Deudas con entidades de crédito
  (400, 'P.B.II.2', 0, 0, 'Acreedores por arrendamiento financiero', '1625, 174', '', '31230'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / II. Deudas a largo plazo / 2. Acreedores por arrendamiento financiero
  (410, 'P.B.II.3', 0, 0, 'Otras deudas a largo plazo', '1615, 1635, 171, 172, 173, 175, 176, 177, 178, 179, 180, 185, 189', '', '31290'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / II. Deudas a largo plazo / 3. Otras deudas a largo plazo
  (420, 'P.B.III', 0, 0, 'Deudas con empresas del grupo y asociadas a largo plazo', '1600, 1603, 1604, 1610, 1613, 1614, 1620, 1623, 1624, 1630, 1633, 1634', '', '31300'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / III. Deudas con empresas del grupo y asociadas a largo plazo
  (430, 'P.B.IV', 0, 0, 'Pasivos por impuesto diferido', '479', '', '31400'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / IV. Pasivos por impuesto diferido
  (440, 'P.B.V', 0, 0, 'Periodificaciones a largo plazo', '181', '', '31500'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / V. Periodificaciones a largo plazo
  (450, 'P.B.VI', 0, 0, 'Acreedores comerciales no corrientes', '', '', '31600'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / VI. Acreedores comerciales no corrientes
  (460, 'P.B.VII', 0, 0, 'Deuda con características especiales a largo plazo', '15', '', '31700'),  -- Patrimonio neto y pasivo: B) PASIVO NO CORRIENTE / VII. Deuda con características especiales a largo plazo
  (470, 'P.C', 2, 0, 'PASIVO CORRIENTE', 'P.C.I+P.C.II+P.C.III+P.C.IV+P.C.V+P.C.VI+P.C.VII', '', '32000'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE
  (480, 'P.C.I', 0, 0, 'Pasivos vinculados con activos no corrientes mantenidos para la venta', '585, 586, 587, 588, 589', '', '32100'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / I. Pasivos vinculados con activos no corrientes mantenidos para la venta
  (490, 'P.C.II', 0, 0, 'Provisiones a corto plazo', '499, 529', '', '32200'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / II. Provisiones a corto plazo
  (500, 'P.C.III', 1, 0, 'Deudas a corto plazo', 'P.C.III.1+P.C.III.2+P.C.III.3', '', '32300'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / III. Deudas a corto plazo
  (510, 'P.C.III.1', 0, 0, 'Deudas con entidades de crédito', '5105, 520, 527', '', '32320'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / III. Deudas a corto plazo / 1. Deudas con entidades de crédito
  (520, 'P.C.III.2', 0, 0, 'Acreedores por arrendamiento financiero', '5125, 524', '', '32330'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / III. Deudas a corto plazo / 2. Acreedores por arrendamiento financiero
  (530, 'P.C.III.3', 0, 0, 'Otras deudas a corto plazo', '(1034), (1044), (190), (192), 194, 500, 501, 505, 506, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5560, 5565, 5566, 5595, 5598, 560, 561, 569', '', '32390'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / III. Deudas a corto plazo / 3. Otras deudas a corto plazo
  (540, 'P.C.IV', 0, 0, 'Deudas con empresas del grupo y asociadas a corto plazo', '5100, 5103, 5104, 5110, 5113, 5114, 5120, 5123, 5124, 5130, 5133, 5134, 5140, 5143, 5144, 5520-, 5523-, 5524-, 5563, 5564', '', '32400'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / IV. Deudas con empresas del grupo y asociadas a corto plazo
  (550, 'P.C.V', 1, 0, 'Acreedores comerciales y otras cuentas a pagar', 'P.C.V.1+P.C.V.2', '', '32500'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / V. Acreedores comerciales y otras cuentas a pagar
  (560, 'P.C.V.1', 0, 0, 'Proveedores', '400, 401, 403, 404, 405, (406)', '', '32580'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / V. Acreedores comerciales y otras cuentas a pagar / 1. Proveedores
  (570, 'P.C.V.2', 0, 0, 'Otros acreedores', '41, 438, 465, 466, 475, 476, 477', '', '32590'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / V. Acreedores comerciales y otras cuentas a pagar / 2. Otros acreedores
  (580, 'P.C.VI', 0, 0, 'Periodificaciones a corto plazo', '485, 568', '', '32600'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / VI. Periodificaciones a corto plazo
  (590, 'P.C.VII', 0, 0, 'Deuda con características especiales a corto plazo', '502, 507, (195), (197), 199, (5585)', '', '32700'),  -- Patrimonio neto y pasivo: C) PASIVO CORRIENTE / VII. Deuda con características especiales a corto plazo
  (600, 'P', 4, 1, 'TOTAL PATRIMONIO NETO Y PASIVO (A + B + C)', 'P.A+P.B+P.C', '', '30000'),  -- TOTAL PATRIMONIO NETO Y PASIVO (A + B + C)
  (610, 'DIF', 5, 0, 'Diferencia (total patrimonio neto y pasivo - total activo)', 'P+-A', '', '');  -- not an official heading: the difference between the two sides
