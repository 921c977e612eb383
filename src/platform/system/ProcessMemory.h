#pragma once

// How the client's heap gives memory back to the system. The client runs for hours and now and then
// holds a window-sized picture for a moment (a screen change, a dialog's dim); once such a picture is
// freed, its pages must go back to the system, not stay in the process for the rest of the session.
class ProcessMemory {
public:
    // After a window-sized picture was freed: hands the heap's free pages back to the system. Costs a walk
    // of the heap, so it is for moments such as a layer hiding, never for every frame.
    static void returnFreedMemory();
};
