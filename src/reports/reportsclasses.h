// Registers the pages and dialogs of the books and financial reports.
#pragma once

namespace tallyra {

void registerReportsClasses();

}  // namespace tallyra
