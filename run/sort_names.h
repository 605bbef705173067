#pragma once

namespace varevor {

// Sorts fileNameArray[0..count-1] in place into the order of
// Comparison_Function; names that compare equal keep their scan order.
void SortFileNames(int count);

}  // namespace varevor
