/*
 * Adds Drag3 to the component registry that the caller passes in.
 */
#include "stations/hair/hair_components.hpp"

#include "stations/hair/accessories.hpp"

void registerHairComponents(vel::ComponentRegistry& registry) { registry.add<Drag3>(); }
