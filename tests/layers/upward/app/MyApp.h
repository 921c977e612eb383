/*
 * Declares an empty class so that includes of this header resolve.
 */
#pragma once
class MyApp {};
