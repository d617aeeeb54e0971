// Registers the portfolio's pages and dialogs by class name and gives the remittance
// object the program's report preview for its transfer order letter.
#pragma once

namespace tallyra {

void registerPortfolioClasses();

}  // namespace tallyra
