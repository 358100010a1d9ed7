#pragma once

#include <QObject>

class ProgramStarter;
class SlotList;

/// Starts the program of a slot: selects the slot in both lists, then starts the launch list's
/// selected entry, passing over each step that fails.
class Launcher : public QObject {
    Q_OBJECT

public:
    Launcher(SlotList *names, SlotList *launches, ProgramStarter *starter,
             QObject *parent = nullptr);

    /// Launches slot (1 to 88).
    void launchSlot(int slot);

private:
    SlotList *m_names;
    SlotList *m_launches;
    ProgramStarter *m_starter;
};
