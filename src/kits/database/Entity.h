#pragma once
// One row of a table. The table owns its entities and creates them through the factory
// registered for it (Repository::RegisterFactory), so a game's typed entity classes derive from
// Entity and add typed accessors. An entity lives as long as its table's current content: until
// the repository reloads or clears, or its table's factory changes.

#include "kits/database/Id128.h"

#include <memory>
#include <string>

namespace kits::database {

class Table;

class Entity {
public:
    Entity() = default;
    virtual ~Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    Table& GetTable() const { return *m_table; }
    // 0-based position in the table.
    int Index() const { return m_index; }
    const Id128& Id() const { return m_id; }
    // The value of the table's entity-name column at this row (reference valid as Column::GetText).
    const std::string& Name() const;

private:
    friend class Table;
    Table* m_table = nullptr;
    int m_index = -1;
    Id128 m_id;
};

// Makes the entity objects of one table.
class EntityFactory {
public:
    virtual ~EntityFactory() = default;
    virtual std::unique_ptr<Entity> Create() const = 0;
};

} // namespace kits::database
