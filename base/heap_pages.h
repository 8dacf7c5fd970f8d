// The heap of a short run that fills tens of megabytes at once (a compile from the command
// line). On a virtual machine a page fault can cost microseconds: taken 4 KiB at a time, the
// faults cost such a run more than some of its steps.
#pragma once

namespace paginor {

// Grows the heap once by a large step that the system may back with 2 MiB pages (where it lets
// a program ask for them), and keeps what is freed for later requests instead of giving it
// back. Only a hint: nothing changes where the system says no.
void ReserveLargeHeapPages();

} // namespace paginor
