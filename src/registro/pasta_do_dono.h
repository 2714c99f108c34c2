#pragma once

#include <QString>

// Makes the folder when missing and leaves it (an existing one too, when ours) to its owner
// alone: the register's journal, copies and log hold customers' data. Throws
// std::runtime_error when it cannot be made.
void PastaSoDoDono(const QString& pasta);
