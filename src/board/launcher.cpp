#include "launcher.h"

#include "programstarter.h"
#include "slotlist.h"

Launcher::Launcher(SlotList *names, SlotList *launches, ProgramStarter *starter, QObject *parent)
    : QObject(parent)
    , m_names(names)
    , m_launches(launches)
    , m_starter(starter)
{}

void Launcher::launchSlot(int slot)
{
    m_names->select(slot - 1);
    m_launches->select(slot - 1);
    // A slot without a launch string starts whatever the launch list has selected.
    const int position = m_launches->selection();
    if (position >= 0)
        m_starter->start(m_launches->entry(position));
}
