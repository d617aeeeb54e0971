-- The profit-and-loss account in the normal model (TipPyG 1).
-- Follows: the model "Cuenta de pérdidas y ganancias" of the normal annual
-- accounts (third part of the Plan General de Contabilidad, Real Decreto
-- 1514/2007, in its text as amended by Real Decreto 1/2021), with the accounts
-- the plan names for each heading, numbered as the deposit model of the
-- normal accounts numbers it (lines 12, 13, 14 c) and 19 are that model's own).
-- Each row is a line of the statement. Calculo 0: the line sums the balances
-- of the accounts that begin with the prefixes of Cuentas, with the sign
-- turned (income positive, expenses negative; the parentheses of the official
-- notation mark expenses and count the same). Calculo 1 to 6: the line adds
-- the lines whose Id its formula names, in that pass; a heading without
-- amounts is a total line with an empty formula. CodOficial is the line's
-- code in the official models. Each line's comment names its heading in the
-- official model.

INSERT INTO PygNormal (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) VALUES
  (10, 'A', 1, 'OPERACIONES CONTINUADAS', '', '', ''),  -- A) OPERACIONES CONTINUADAS
  (20, '1', 1, 'Importe neto de la cifra de negocios', '1.a+1.b', '', '40100'),  -- 1. Importe neto de la cifra de negocios
  (30, '1.a', 0, 'Ventas', '700, 701, 702, 703, 704, (706), (708), (709)', '', '40110'),  -- 1. Importe neto de la cifra de negocios / a) Ventas
  (40, '1.b', 0, 'Prestaciones de servicios', '705', '', '40120'),  -- 1. Importe neto de la cifra de negocios / b) Prestaciones de servicios
  (50, '2', 0, 'Variación de existencias de productos terminados y en curso de fabricación', '(6930), 71, 7930', '', '40200'),  -- 2. Variación de existencias de productos terminados y en curso de fabricación
  (60, '3', 0, 'Trabajos realizados por la empresa para su activo', '73', '', '40300'),  -- 3. Trabajos realizados por la empresa para su activo
  (70, '4', 1, 'Aprovisionamientos', '4.a+4.b+4.c+4.d', '', '40400'),  -- 4. Aprovisionamientos
  (80, '4.a', 0, 'Consumo de mercaderías', '(600), 6060, 6080, 6090, 610', '', '40410'),  -- 4. Aprovisionamientos / a) Consumo de mercaderías
  (90, '4.b', 0, 'Consumo de materias primas y otras materias consumibles', '(601), (602), 6061, 6062, 6081, 6082, 6091, 6092, 611, 612', '', '40420'),  -- 4. Aprovisionamientos / b) Consumo de materias primas y otras materias consumibles
  (100, '4.c', 0, 'Trabajos realizados por otras empresas', '(607)', '', '40430'),  -- 4. Aprovisionamientos / c) Trabajos realizados por otras empresas
  (110, '4.d', 0, 'Deterioro de mercaderías, materias primas y otros aprovisionamientos', '(6931), (6932), (6933), 7931, 7932, 7933', '', '40440'),  -- 4. Aprovisionamientos / d) Deterioro de mercaderías, materias primas y otros aprovisionamientos
  (120, '5', 1, 'Otros ingresos de explotación', '5.a+5.b', '', '40500'),  -- 5. Otros ingresos de explotación
  (130, '5.a', 0, 'Ingresos accesorios y otros de gestión corriente', '75', '', '40510'),  -- 5. Otros ingresos de explotación / a) Ingresos accesorios y otros de gestión corriente
  (140, '5.b', 0, 'Subvenciones de explotación incorporadas al resultado del ejercicio', '740, 747', '', '40520'),  -- 5. Otros ingresos de explotación / b) Subvenciones de explotación incorporadas al resultado del ejercicio
  (150, '6', 1, 'Gastos de personal', '6.a+6.b+6.c', '', '40600'),  -- 6. Gastos de personal
  (160, '6.a', 0, 'Sueldos, salarios y asimilados', '(640), (641), (6450)', '', '40610'),  -- 6. Gastos de personal / a) Sueldos, salarios y asimilados
  (170, '6.b', 0, 'Cargas sociales', '(642), (643), (649)', '', '40620'),  -- 6. Gastos de personal / b) Cargas sociales
  (180, '6.c', 0, 'Provisiones', '(644), (6457), 7950, 7957', '', '40630'),  -- 6. Gastos de personal / c) Provisiones
  (190, '7', 1, 'Otros gastos de explotación', '7.a+7.b+7.c+7.d', '', '40700'),  -- 7. Otros gastos de explotación
  (200, '7.a', 0, 'Servicios exteriores', '(62)', '', '40710'),  -- 7. Otros gastos de explotación / a) Servicios exteriores
  (210, '7.b', 0, 'Tributos', '(631), (634), 636, 639', '', '40720'),  -- 7. Otros gastos de explotación / b) Tributos
  (220, '7.c', 0, 'Pérdidas, deterioro y variación de provisiones por operaciones comerciales', '(650), (694), (695), 794, 7954', '', '40730'),  -- 7. Otros gastos de explotación / c) Pérdidas, deterioro y variación de provisiones por operaciones comerciales
  (230, '7.d', 0, 'Otros gastos de gestión corriente', '(651), (659)', '', '40740'),  -- 7. Otros gastos de explotación / d) Otros gastos de gestión corriente
  (240, '8', 0, 'Amortización del inmovilizado', '(68)', '', '40800'),  -- 8. Amortización del inmovilizado
  (250, '9', 0, 'Imputación de subvenciones de inmovilizado no financiero y otras', '746', '', '40900'),  -- 9. Imputación de subvenciones de inmovilizado no financiero y otras
  (260, '10', 0, 'Excesos de provisiones', '7951, 7952, 7955, 7956', '', '41000'),  -- 10. Excesos de provisiones
  (270, '11', 1, 'Deterioro y resultado por enajenaciones del inmovilizado', '11.a+11.b', '', '41100'),  -- 11. Deterioro y resultado por enajenaciones del inmovilizado
  (280, '11.a', 0, 'Deterioros y pérdidas', '(690), (691), (692), 790, 791, 792', '', '41110'),  -- 11. Deterioro y resultado por enajenaciones del inmovilizado / a) Deterioros y pérdidas
  (290, '11.b', 0, 'Resultados por enajenaciones y otras', '(670), (671), (672), 770, 771, 772', '', '41120'),  -- 11. Deterioro y resultado por enajenaciones del inmovilizado / b) Resultados por enajenaciones y otras
  (300, '12', 0, 'Diferencia negativa de combinaciones de negocio', '774', '', '41200'),  -- 12. Diferencia negativa de combinaciones de negocio
  (310, '13', 0, 'Otros resultados', '(678), 778', '', '41300'),  -- 13. Otros resultados
  (320, 'A.1', 2, 'RESULTADO DE EXPLOTACIÓN (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13)', '1+2+3+4+5+6+7+8+9+10+11+12+13', '', '49100'),  -- A.1) RESULTADO DE EXPLOTACIÓN (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13)
  (330, '14', 2, 'Ingresos financieros', '14.a+14.b+14.c', '', '41400'),  -- 14. Ingresos financieros
  (340, '14.a', 1, 'De participaciones en instrumentos de patrimonio', '14.a:1+14.a:2', '', '41410'),  -- 14. Ingresos financieros / a) De participaciones en instrumentos de patrimonio
  (350, '14.a:1', 0, 'En empresas del grupo y asociadas', '7600, 7601', '', '41411'),  -- 14. Ingresos financieros / a) De participaciones en instrumentos de patrimonio / a1) En empresas del grupo y asociadas
  (360, '14.a:2', 0, 'En terceros', '7602, 7603', '', '41412'),  -- 14. Ingresos financieros / a) De participaciones en instrumentos de patrimonio / a2) En terceros
  (370, '14.b', 1, 'De valores negociables y otros instrumentos financieros', '14.b:1+14.b:2', '', '41420'),  -- 14. Ingresos financieros / b) De valores negociables y otros instrumentos financieros
  (380, '14.b:1', 0, 'De empresas del grupo y asociadas', '7610, 7611, 76200, 76201, 76210, 76211', '', '41421'),  -- 14. Ingresos financieros / b) De valores negociables y otros instrumentos financieros / b1) De empresas del grupo y asociadas
  (390, '14.b:2', 0, 'De terceros', '7612, 7613, 76202, 76203, 76212, 76213, 767, 769', '', '41422'),  -- 14. Ingresos financieros / b) De valores negociables y otros instrumentos financieros / b2) De terceros
  (395, '14.c', 0, 'Imputación de subvenciones, donaciones y legados de carácter financiero', '', '', '41430'),  -- 14. Ingresos financieros / c) Imputación de subvenciones, donaciones y legados de carácter financiero
  (400, '15', 1, 'Gastos financieros', '15.a+15.b+15.c', '', '41500'),  -- 15. Gastos financieros
  (410, '15.a', 0, 'Por deudas con empresas del grupo y asociadas', '(6610), (6611), (6615), (6616), (6620), (6621), (6640), (6641), (6650), (6651), (6654), (6655)', '', '41510'),  -- 15. Gastos financieros / a) Por deudas con empresas del grupo y asociadas
  (420, '15.b', 0, 'Por deudas con terceros', '(6612), (6613), (6617), (6618), (6622), (6623), (6624), (6642), (6643), (6652), (6653), (6656), (6657), (669)', '', '41520'),  -- 15. Gastos financieros / b) Por deudas con terceros
  (430, '15.c', 0, 'Por actualización de provisiones', '(660)', '', '41530'),  -- 15. Gastos financieros / c) Por actualización de provisiones
  (440, '16', 1, 'Variación de valor razonable en instrumentos financieros', '16.a+16.b', '', '41600'),  -- 16. Variación de valor razonable en instrumentos financieros
  (450, '16.a', 0, 'Valor razonable con cambios en pérdidas y ganancias', '(6630), (6631), (6633), 7630, 7631, 7633', '', '41610'),  -- 16. Variación de valor razonable en instrumentos financieros / a) Valor razonable con cambios en pérdidas y ganancias
  (460, '16.b', 0, 'Transferencia de ajustes de valor razonable con cambios en el patrimonio neto', '(6632), 7632', '', '41620'),  -- 16. Variación de valor razonable en instrumentos financieros / b) Transferencia de ajustes de valor razonable con cambios en el patrimonio neto
  (470, '17', 0, 'Diferencias de cambio', '(668), 768', '', '41700'),  -- 17. Diferencias de cambio
  (480, '18', 1, 'Deterioro y resultado por enajenaciones de instrumentos financieros', '18.a+18.b', '', '41800'),  -- 18. Deterioro y resultado por enajenaciones de instrumentos financieros
  (490, '18.a', 0, 'Deterioros y pérdidas', '(696), (697), (698), (699), 796, 797, 798, 799', '', '41810'),  -- 18. Deterioro y resultado por enajenaciones de instrumentos financieros / a) Deterioros y pérdidas
  (500, '18.b', 0, 'Resultados por enajenaciones y otras', '(666), (667), (673), (675), 766, 773, 775', '', '41820'),  -- 18. Deterioro y resultado por enajenaciones de instrumentos financieros / b) Resultados por enajenaciones y otras
  (502, '19', 1, 'Otros ingresos y gastos de carácter financiero', '19.a+19.b+19.c', '', '42100'),  -- 19. Otros ingresos y gastos de carácter financiero
  (504, '19.a', 0, 'Incorporación al activo de gastos financieros', '', '', '42110'),  -- 19. Otros ingresos y gastos de carácter financiero / a) Incorporación al activo de gastos financieros
  (506, '19.b', 0, 'Ingresos financieros derivados de convenios de acreedores', '', '', '42120'),  -- 19. Otros ingresos y gastos de carácter financiero / b) Ingresos financieros derivados de convenios de acreedores
  (508, '19.c', 0, 'Resto de ingresos y gastos', '', '', '42130'),  -- 19. Otros ingresos y gastos de carácter financiero / c) Resto de ingresos y gastos
  (510, 'A.2', 3, 'RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18 + 19)', '14+15+16+17+18+19', '', '49200'),  -- A.2) RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18 + 19)
  (520, 'A.3', 4, 'RESULTADO ANTES DE IMPUESTOS (A.1 + A.2)', 'A.1+A.2', '', '49300'),  -- A.3) RESULTADO ANTES DE IMPUESTOS (A.1 + A.2)
  (530, '20', 0, 'Impuestos sobre beneficios', '(6300), 6301, (633), 638', '', '41900'),  -- 20. Impuestos sobre beneficios
  (540, 'A.4', 5, 'RESULTADO DEL EJERCICIO PROCEDENTE DE OPERACIONES CONTINUADAS (A.3 + 20)', 'A.3+20', '', '49400'),  -- A.4) RESULTADO DEL EJERCICIO PROCEDENTE DE OPERACIONES CONTINUADAS (A.3 + 20)
  (550, 'B', 1, 'OPERACIONES INTERRUMPIDAS', '', '', ''),  -- B) OPERACIONES INTERRUMPIDAS
  (560, '21', 0, 'Resultado del ejercicio procedente de operaciones interrumpidas neto de impuestos', '', '', '42000'),  -- 21. Resultado del ejercicio procedente de operaciones interrumpidas neto de impuestos
  (570, 'A.5', 6, 'RESULTADO DEL EJERCICIO (A.4 + 21)', 'A.4+21', '', '49500');  -- A.5) RESULTADO DEL EJERCICIO (A.4 + 21)
