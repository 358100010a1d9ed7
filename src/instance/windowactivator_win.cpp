/*
 * Activates windows through Qt alone, with no check of the platform.
 */
#include "windowactivator.h"

std::unique_ptr<WindowActivator> createWindowActivator()
{
    return createQtWindowActivator();
}
