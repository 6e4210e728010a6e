#pragma once

namespace kxfuzz {

// Data definitions for the targets that read record blocks: every category,
// scaled and unscaled numbers, uniform and mixed metas and one field of an
// undefined type; the templates the blocks of the unit tests were written
// with.
extern const char kRecordTemplates[];

} // namespace kxfuzz
