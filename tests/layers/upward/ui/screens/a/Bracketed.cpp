#include <app/MyApp.h>
