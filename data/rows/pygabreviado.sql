-- The profit-and-loss account in the abbreviated model (TipPyG 2).
-- Follows: the model "Cuenta de pérdidas y ganancias abreviada" (third part of
-- the Plan General de Contabilidad, Real Decreto 1514/2007, in its text as
-- amended by Real Decreto 1/2021), with the accounts the plan names for each
-- heading, numbered as the deposit model of the abbreviated accounts
-- numbers it (lines 12, 13 and 19 and the sub-lines of 14 are that model's own).
-- Each row is a line of the statement. Calculo 0: the line sums the balances
-- of the accounts that begin with the prefixes of Cuentas, with the sign
-- turned (income positive, expenses negative; the parentheses of the official
-- notation mark expenses and count the same). Calculo 1 to 6: the line adds
-- the lines whose Id its formula names, in that pass; a heading without
-- amounts is a total line with an empty formula. CodOficial is the line's
-- code in the official models. Each line's comment names its heading in the
-- official model.

INSERT INTO PygAbreviado (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) VALUES
  (10, '1', 0, 'Importe neto de la cifra de negocios', '700, 701, 702, 703, 704, 705, (706), (708), (709)', '', '40100'),  -- 1. Importe neto de la cifra de negocios
  (20, '2', 0, 'Variación de existencias de productos terminados y en curso de fabricación', '(6930), 71, 7930', '', '40200'),  -- 2. Variación de existencias de productos terminados y en curso de fabricación
  (30, '3', 0, 'Trabajos realizados por la empresa para su activo', '73', '', '40300'),  -- 3. Trabajos realizados por la empresa para su activo
  (40, '4', 0, 'Aprovisionamientos', '(600), (601), (602), 606, (607), 608, 609, 61, (6931), (6932), (6933), 7931, 7932, 7933', '', '40400'),  -- 4. Aprovisionamientos
  (50, '5', 0, 'Otros ingresos de explotación', '740, 747, 75', '', '40500'),  -- 5. Otros ingresos de explotación
  (60, '6', 0, 'Gastos de personal', '(64), 7950, 7957', '', '40600'),  -- 6. Gastos de personal
  (70, '7', 0, 'Otros gastos de explotación', '(62), (631), (634), 636, 639, (65), (694), (695), 794, 7954', '', '40700'),  -- 7. Otros gastos de explotación
  (80, '8', 0, 'Amortización del inmovilizado', '(68)', '', '40800'),  -- 8. Amortización del inmovilizado
  (90, '9', 0, 'Imputación de subvenciones de inmovilizado no financiero y otras', '746', '', '40900'),  -- 9. Imputación de subvenciones de inmovilizado no financiero y otras
  (100, '10', 0, 'Excesos de provisiones', '7951, 7952, 7955, 7956', '', '41000'),  -- 10. Excesos de provisiones
  (110, '11', 0, 'Deterioro y resultado por enajenaciones del inmovilizado', '(670), (671), (672), (690), (691), (692), 770, 771, 772, 790, 791, 792', '', '41100'),  -- 11. Deterioro y resultado por enajenaciones del inmovilizado
  (120, '12', 0, 'Diferencia negativa de combinaciones de negocio', '774', '', '41200'),  -- 12. Diferencia negativa de combinaciones de negocio
  (130, '13', 0, 'Otros resultados', '(678), 778', '', '41300'),  -- 13. Otros resultados
  (140, 'A', 1, 'RESULTADO DE EXPLOTACIÓN (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13)', '1+2+3+4+5+6+7+8+9+10+11+12+13', '', '49100'),  -- A) RESULTADO DE EXPLOTACIÓN (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13)
  (150, '14', 1, 'Ingresos financieros', '14.a+14.b', '', '41400'),  -- 14. Ingresos financieros
  (152, '14.a', 0, 'Imputación de subvenciones, donaciones y legados de carácter financiero', '', '', '41430'),  -- 14. Ingresos financieros / a) Imputación de subvenciones, donaciones y legados de carácter financiero
  (154, '14.b', 0, 'Otros ingresos financieros', '760, 761, 762, 767, 769', '', '41490'),  -- 14. Ingresos financieros / b) Otros ingresos financieros
  (160, '15', 0, 'Gastos financieros', '(660), (661), (662), (664), (665), (669)', '', '41500'),  -- 15. Gastos financieros
  (170, '16', 0, 'Variación de valor razonable en instrumentos financieros', '(663), 763', '', '41600'),  -- 16. Variación de valor razonable en instrumentos financieros
  (180, '17', 0, 'Diferencias de cambio', '(668), 768', '', '41700'),  -- 17. Diferencias de cambio
  (190, '18', 0, 'Deterioro y resultado por enajenaciones de instrumentos financieros', '(666), (667), (673), (675), (696), (697), (698), (699), 766, 773, 775, 796, 797, 798, 799', '', '41800'),  -- 18. Deterioro y resultado por enajenaciones de instrumentos financieros
  (192, '19', 1, 'Otros ingresos y gastos de carácter financiero', '19.a+19.b+19.c', '', '42100'),  -- 19. Otros ingresos y gastos de carácter financiero
  (194, '19.a', 0, 'Incorporación al activo de gastos financieros', '', '', '42110'),  -- 19. Otros ingresos y gastos de carácter financiero / a) Incorporación al activo de gastos financieros
  (196, '19.b', 0, 'Ingresos financieros derivados de convenios de acreedores', '', '', '42120'),  -- 19. Otros ingresos y gastos de carácter financiero / b) Ingresos financieros derivados de convenios de acreedores
  (198, '19.c', 0, 'Resto de ingresos y gastos', '', '', '42130'),  -- 19. Otros ingresos y gastos de carácter financiero / c) Resto de ingresos y gastos
  (200, 'B', 2, 'RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18 + 19)', '14+15+16+17+18+19', '', '49200'),  -- B) RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18 + 19)
  (210, 'C', 3, 'RESULTADO ANTES DE IMPUESTOS (A + B)', 'A+B', '', '49300'),  -- C) RESULTADO ANTES DE IMPUESTOS (A + B)
  (220, '20', 0, 'Impuestos sobre beneficios', '(6300), 6301, (633), 638', '', '41900'),  -- 20. Impuestos sobre beneficios
  (230, 'D', 4, 'RESULTADO DEL EJERCICIO (C + 20)', 'C+20', '', '49500');  -- D) RESULTADO DEL EJERCICIO (C + 20)
