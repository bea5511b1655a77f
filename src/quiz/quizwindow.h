#pragma once
// The quiz window; being built.
