#pragma once

// Posted on the application event bus when the line list page has changed the stored selection; a
// listener reads the store to learn the new line.
struct LineSelectEvent {};
