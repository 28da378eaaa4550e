// The Scope tab (placeholder): its page side goes here, on window.tx390 (common.js).
"use strict";
