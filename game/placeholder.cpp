// Filled as the game subsystems land.
