// The fixture of the queries' cases, shared by the files of the generations that have each
// query.
#pragma once

#include "library_fixture.h"

namespace tx390::test {

class Queries : public LibraryTest {};

}  // namespace tx390::test
