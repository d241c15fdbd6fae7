/*
 * Reads an entity's name from its table's name column, so a rename shows at once.
 */
#include "kits/database/Entity.h"

#include "kits/database/Table.h"

namespace kits::database {

const std::string& Entity::Name() const { return m_table->NameField().GetText(m_index); }

} // namespace kits::database
